/*
 * Reads whether a path exists, is a folder, is a symbolic link and may be written, using
 * QFileInfo. For PathFactsLookup the reading runs on the volume's worker, and the answer is posted
 * back through a relay that the destructor closes.
 */
#include "dialog/form/VtPathFacts_p.h"

#include "dialog/link/VtShellLink.h"
#include "platform/base/CrossThreadRelay.h"
#include "platform/posix/VolumeWorkers.h"

#include <QFileInfo>

namespace dialog {

TVtPathFacts readPathFacts(const QString& path, bool resolveLinks)
{
    TVtPathFacts facts;
    const QFileInfo info(path);
    facts.exists = info.exists();
    facts.isDir = info.isDir();
    facts.isSymLink = info.isSymLink();
    // An absent path is never reported writable.
    facts.writable = facts.exists && info.isWritable();
    if (resolveLinks && facts.isSymLink) {
        TLinkData link;
        // The target is filled only when ReadShellLink answers 0; otherwise it stays empty.
        if (ReadShellLink(path, link, false) == 0)
            facts.linkTarget = link.TargetPath;
    }
    return facts;
}

PathFactsLookup::PathFactsLookup(const QString& volume, const QString& path, bool resolveLinks,
                                 std::function<void(const TVtPathFacts&)> answered)
    : m_relay(std::make_shared<platform::ClosableRelay>())
{
    // The lambda holds its own shared_ptr to the relay, so the relay stays alive while the worker
    // runs even after the lookup is gone.
    platform::VolumeWorkers::post(volume, [relay = m_relay, path, resolveLinks, answered = std::move(answered)] {
        const TVtPathFacts facts = readPathFacts(path, resolveLinks);
        relay->post([answered, facts] { answered(facts); });
    });
}

PathFactsLookup::~PathFactsLookup()
{
    // Closing the relay keeps an answer posted later from reaching the handler.
    m_relay->close();
}

}  // namespace dialog
