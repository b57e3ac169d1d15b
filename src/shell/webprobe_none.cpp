// The page a school serves carries no probe: the program's start offers the
// probe its services, and here nobody takes them, so the page's program
// links neither the probe nor the clock that writes the ticks down. The
// browser tests drive the program linked with webprobe.cpp instead
// (cmake/web.cmake).

struct Services;

void linkWebProbe(Services &) {}
