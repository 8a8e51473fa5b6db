#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the full build, then the
# core and the window side again under AddressSanitizer and UndefinedBehaviorSanitizer, then
# the threaded parts under ThreadSanitizer, then a short run of every fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."

# Each stage prints its time when it ends, and the whole run its total.
run_start=$SECONDS
stage_start=$SECONDS
stage() {
  echo "test: stage '$1' took $((SECONDS - stage_start)) s (total $((SECONDS - run_start)) s)"
  stage_start=$SECONDS
}

bash scripts/setup.sh
stage setup

jobs=$(nproc)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"
stage build
# The drawing and window tests need a display: Xvfb with Mesa's software renderer (kept from
# resetting between test programs, when a starting one would find it gone). The
# playback tests use a sound device when there is one: PulseAudio's null output stands in.
pulseaudio --start --exit-idle-time=-1 >/dev/null 2>&1 || echo "test: no sound server; sound tests skip" >&2
xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" ctest --test-dir build --output-on-failure -j "$jobs"
stage tests

# The viewer with real X events under a window manager, on a display of its own.
TAVRILO_REQUIRE_WINDOW_MANAGER=1 QTWEBENGINE_DISABLE_SANDBOX=1 xvfb-run -a -s "-screen 0 1920x1080x24" \
  build/tests/tavrilo_desktop_tests
stage "desktop tests"

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTAVRILO_CORE_ONLY=ON \
  -DTAVRILO_SANITIZE=address,undefined >/dev/null
cmake --build build-asan -j "$jobs"
ctest --test-dir build-asan --output-on-failure -j "$jobs"
stage "core under ASan and UBSan"

# The window side again under AddressSanitizer and UndefinedBehaviorSanitizer: the panels, the
# video library and the main window with the real engine. Leaks are not looked for (Qt, Mesa
# and fontconfig keep their caches to the end), nor the sized deletes inside QtWebEngine's own
# code, which it builds without them.
cmake -S . -B build-asan-ui -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTAVRILO_SANITIZE=address,undefined \
  >/dev/null
cmake --build build-asan-ui -j "$jobs" --target tavrilo_ui_tests tavrilo_video_tests \
  tavrilo_window_tests tavrilo-gen tavrilo-cli
export ASAN_OPTIONS=detect_leaks=0:new_delete_type_mismatch=0 UBSAN_OPTIONS=print_stacktrace=1
QT_QPA_PLATFORM=offscreen build-asan-ui/tests/tavrilo_ui_tests
xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" build-asan-ui/tests/tavrilo_video_tests
xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" build-asan-ui/tests/tavrilo_window_tests
# The pulled and failing cards again, a few times over: a crash there shows only now and then.
# AddressSanitizer prints the stack of any crash (SIGSEGV, SIGBUS outside the mapping guard).
xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" build-asan-ui/tests/tavrilo_window_tests \
  --gtest_filter='PulledCard*:FailingCard*:PlaybackFlow.APulledCard*' --gtest_repeat=3 \
  --gtest_brief=1
unset ASAN_OPTIONS UBSAN_OPTIONS
stage "window side under ASan and UBSan"

# Threads under ThreadSanitizer: the engine's, the library's, the whole video library's (player,
# presenter, scheduler, sound) and the window's (opening, prefetch, jobs, pad, momentum,
# watcher, connectivity, update check). Reports from inside the libraries it cannot see into
# (FFmpeg, Qt, QtWebEngine, PulseAudio, Mesa, X) are suppressed, and what those libraries do
# through the intercepted calls (their copies and locks) is not looked at; our own code is
# instrumented and checked. The build runs instrumented tools too (the skin is drawn by one).
export TSAN_OPTIONS="suppressions=$PWD/tests/tsan.supp history_size=7 ignore_noninstrumented_modules=1"
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTAVRILO_CORE_ONLY=OFF \
  -DTAVRILO_SANITIZE=thread >/dev/null
cmake --build build-tsan -j "$jobs" --target tavrilo_core_tests tavrilo_video_tests \
  tavrilo_window_tests tavrilo-gen tavrilo-cli
build-tsan/tests/tavrilo_core_tests --gtest_filter='Engine*:Watcher.*:Library.*'
xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" build-tsan/tests/tavrilo_video_tests
# The window with the lock-order detector on: our own locks (the window's two, the engine's, the
# players') are checked; what it reports inside Mesa's rasteriser threads (llvmpipe's own
# locks, no frame of ours) is suppressed by those frames in tests/tsan.supp.
xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" build-tsan/tests/tavrilo_window_tests
unset TSAN_OPTIONS
stage "threads under TSan"

# Every parser under libFuzzer for a short while, from the kept corpora (scripts/fuzz.sh runs
# them for longer).
bash scripts/fuzz.sh "${FUZZ_SECONDS:-30}"
stage fuzzing
