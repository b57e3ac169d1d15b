#include "platform/announce/announce.h"

#include <emscripten.h>

// The page: a screen reader hears what the page writes into a live region,
// one for each politeness, both in the page from its start (web/index.html),
// since a region made at the moment of its first text is not heard. Each
// announcement is a new element in place of the last, so that the same text
// twice in a row (TIME UP, then TIME UP again) is heard twice. The regions
// are out of sight and take no space; without a screen reader nothing reads
// them.

EM_JS(void, norumitoAnnounce, (const char *text, int assertive), {
    var region = document.getElementById(assertive ? 'announce-assertive' : 'announce-polite');
    if (!region)
        return;
    var said = document.createElement('p');
    said.textContent = UTF8ToString(text);
    region.replaceChildren(said);
});

namespace {

class LiveRegionAnnouncer final : public Announcer
{
public:
    void announce(const QString &text, Politeness politeness) override
    {
        if (text.isEmpty())
            return;
        norumitoAnnounce(text.toUtf8().constData(), politeness == Politeness::Assertive ? 1 : 0);
    }
};

} // namespace

std::unique_ptr<Announcer> makeSystemAnnouncer()
{
    return std::make_unique<LiveRegionAnnouncer>();
}
