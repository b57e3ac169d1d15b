#include "platform/announce/announce.h"

// The page: Qt for the browser gives a screen reader no way to hear an
// announcement yet, so nothing is said.

namespace {

class SilentAnnouncer final : public Announcer
{
public:
    void announce(const QString &, Politeness) override {}
};

} // namespace

std::unique_ptr<Announcer> makeSystemAnnouncer()
{
    return std::make_unique<SilentAnnouncer>();
}
