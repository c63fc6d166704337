/*
 * Simulates a host's song position block by block, including values a plug-in rarely meets.
 * nextBlock() first moves the time on by the block before, then may draw a new scene, tempo or
 * sample jump, and last fills in the position for the coming block. The internal ppq stays finite
 * throughout; values that are not numbers enter only through the tempo or the published copy.
 */
#include "torture_transport.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace torture
{
// Half the draws give 1.0 to 998.999 bpm, the rest a fixed edge value. It reads scene, so
// changeScene() must set that first; a NaN or infinite tempo then cannot outlive its scene.
double TortureTransport::pickTempo()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    switch (random() % 12)
    {
    case 0:
        return 1.0;
    case 1:
        return 999.0;
    case 2:
        return 0.0;
    case 3:
        return scene == Scene::notANumber ? nan : 60.0;
    case 4:
        return scene == Scene::notANumber ? inf : 300.0;
    case 5:
        return -120.0;
    default:
        return 1.0 + static_cast<double>(random() % 998000) / 1000.0;
    }
}

void TortureTransport::changeScene()
{
    ++scenes;
    scene = static_cast<Scene>(random() % 7);
    bpm = pickTempo();
    switch (random() % 6)
    {
    case 0:
        ppq = -4.0 - static_cast<double>(random() % 16);
        break; // before the song's start
    case 1:
        ppq += 3600.0 * 2.0 * 3.0;
        break; // hours later at 120 bpm
    case 2:
        ppq = std::max(0.0, ppq - 100.0);
        break; // back
    case 3:
        ppq = 1.0e9 + static_cast<double>(random() % 1000);
        break; // far out
    default:
        break;
    }
    if (scene == Scene::preRoll)
        ppq = -2.0 - static_cast<double>(random() % 8) / 4.0;
    // The loop starts on a whole beat at or after 0 and lasts 1 to 8 beats, so the fmod in
    // nextBlock() never divides by zero.
    loopStart = std::floor(std::max(0.0, ppq));
    loopEnd = loopStart + 1.0 + static_cast<double>(random() % 8);
}

bool TortureTransport::nextBlock(int numSamples, double sampleRate)
{
    // The previous block has played.
    const double tempoForTime = std::isfinite(bpm) && bpm > 0.0 ? bpm : 120.0;
    if (scene != Scene::stopped)
    {
        samples += lastBlock;
        // At 120 bpm and 48000 Hz, 512 samples add about 0.0213 beats. A stopped scene skips this.
        ppq += static_cast<double>(lastBlock) / sampleRate * tempoForTime / 60.0;
        // fmod copes with a block longer than the loop: from 10 to 11, a position of 13.25 lands
        // on 10.25.
        if (scene == Scene::looping && ppq >= loopEnd)
            ppq = loopStart + std::fmod(ppq - loopEnd, loopEnd - loopStart);
    }
    lastBlock = numSamples;

    if (random() % 200 == 0)
        changeScene();
    else if (random() % 100 == 0)
        bpm = pickTempo();
    else if (random() % 400 == 0)
        samples += static_cast<std::int64_t>(random() % 1000000); // a jump in samples only

    if (scene == Scene::noPlayHead)
    {
        position = {};
        return false;
    }

    PositionInfo info;
    // The host's side of the framework insists on a time in samples.
    info.setTimeInSamples(samples);
    info.setIsPlaying(scene != Scene::stopped);
    if (scene == Scene::fieldsMissing)
    {
        // Sometimes only the time, sometimes a tempo without a position or the other way round.
        if (random() % 2 == 0)
            info.setBpm(bpm);
        else if (random() % 2 == 0)
            info.setPpqPosition(ppq);
    }
    else
    {
        info.setBpm(bpm);
        info.setPpqPosition(scene == Scene::notANumber && random() % 3 == 0
                                ? (random() % 2 == 0 ? std::numeric_limits<double>::quiet_NaN()
                                                     : -std::numeric_limits<double>::infinity())
                                : ppq);
        info.setTimeSignature(juce::AudioPlayHead::TimeSignature{4, 4});
        // Rounds down to a multiple of four beats, also below zero: 10.5 gives 8 and -2.5 gives
        // -4.
        info.setPpqPositionOfLastBarStart(std::isfinite(ppq) ? std::floor(ppq / 4.0) * 4.0 : 0.0);
    }
    if (scene == Scene::looping)
    {
        info.setIsLooping(true);
        info.setLoopPoints(juce::AudioPlayHead::LoopPoints{loopStart, loopEnd});
    }
    position = info;
    return true;
}
} // namespace torture
