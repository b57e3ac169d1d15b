// The page a school serves carries no probe: the program's start hands the
// probe its clock, and here nobody takes it. The browser tests drive the
// program linked with webprobe.cpp instead (cmake/web.cmake).

class TickRecordingClock;

void linkWebProbe(TickRecordingClock &) {}
