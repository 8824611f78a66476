// How much more real time a test allows where it holds the program to a stretch of it (a sound's
// onset, a drain of the web queue, what a child process gets done before it is killed): 1 on the
// machine the tests were built for; a cross build's tests run under an emulator (qemu-user on the
// desktop, TA_EMULATED), where every instruction costs many times more and a machine running the
// native suite beside it adds more still.
#pragma once

namespace testsupport {

#ifdef TA_EMULATED
inline constexpr double kRealTimeAllowance = 10.0;
#else
inline constexpr double kRealTimeAllowance = 1.0;
#endif

}  // namespace testsupport
