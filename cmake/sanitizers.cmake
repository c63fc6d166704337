# PULSANE_SANITIZER=address builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer; PULSANE_SANITIZER=thread with ThreadSanitizer.
if(PULSANE_SANITIZER STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(PULSANE_SANITIZER STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(NOT PULSANE_SANITIZER STREQUAL "")
  message(FATAL_ERROR "PULSANE_SANITIZER must be address, thread or empty")
endif()

# The fuzz targets need coverage instrumentation in the code they reach (the
# product and the framework); only the targets themselves link libFuzzer.
if(PULSANE_BUILD_FUZZERS)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
