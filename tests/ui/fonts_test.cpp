/*
 * Checks that each font role is one of two embedded base faces at a fixed point height, and that
 * the faces load and draw. Roles are handed out by reference, so the tests compare addresses as
 * well as values.
 */
#include "ui/fonts.h"

#include <gtest/gtest.h>

namespace
{
struct Role
{
    const char* name;
    // Function pointers, not fonts, so that the loop can call a role twice and see whether both
    // calls return the same object.
    const juce::Font& (*font)();
    const juce::Font& (*base)();
    float pointHeight;
};

TEST(Fonts, EveryRoleIsItsBaseAtItsPointHeight)
{
    using namespace morlane::Fonts;
    const Role roles[] = {
        {"title", title, DINosaurBook, 13.0f}, {"toggle", toggle, DINosaurBook, 13.0f},
        {"time", time, DINosaurBook, 12.0f},   {"label", label, DINosaurBook, 11.0f},
        {"menu", menu, DINosaurBook, 11.0f},   {"pattern", pattern, DINosaurBook, 11.0f},
        {"step", step, DINosaurBook, 10.0f},   {"bold", bold, DINosaurBold, 10.0f},
    };
    for (const auto& role : roles)
    {
        const auto& font = role.font();
        EXPECT_EQ(font.getTypefacePtr(), role.base().getTypefacePtr()) << role.name;
        EXPECT_EQ(font, role.base().withPointHeight(role.pointHeight)) << role.name;
        // Built once: every call hands out the same object.
        EXPECT_EQ(&font, &role.font()) << role.name;
    }
}

TEST(Fonts, BaseFontsComeFromTheEmbeddedFacesInTwoWeights)
{
    using namespace morlane::Fonts;
    const auto book = DINosaurBook().getTypefacePtr();
    const auto bold = DINosaurBold().getTypefacePtr();
    ASSERT_NE(book, nullptr);
    ASSERT_NE(bold, nullptr);
    EXPECT_NE(book, bold);
    // Both weights belong to one family: the names match and the styles tell them apart.
    EXPECT_EQ(book->getName(), bold->getName());
    EXPECT_NE(book->getStyle(), bold->getStyle());

    // A role renders real glyph outlines (an empty typeface would give no path).
    juce::GlyphArrangement glyphs;
    // A missing face could still give a non-null typeface, so a letter is turned into an outline
    // to show that glyph data is there.
    glyphs.addLineOfText(label(), "A", 0.0f, 0.0f);
    juce::Path outline;
    glyphs.createPath(outline);
    EXPECT_FALSE(outline.isEmpty());
    EXPECT_GT(label().getStringWidthFloat("Swing"), 0.0f);
}
} // namespace
