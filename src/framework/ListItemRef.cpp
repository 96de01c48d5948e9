#include "framework/ListItemRef.h"

#include "framework/ErrorBox.h"
#include "framework/ListItem.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace framework {

ListItemRef::ListItemRef(ListItem* item)
{
    if (!item)
        return;
    if (!item->m_token) {
        item->m_token = std::make_shared<ListItemToken>();
        item->m_token->item = item;
    }
    m_token = item->m_token;
}

ListItem* ListItemRef::item() const { return m_token ? m_token->item : nullptr; }

void ListItemRef::post(std::function<void(ListItem&)> f) const
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!m_token || !f || !app)
        return;
    // The token is read only on the user-interface thread, where items are
    // destroyed, so the check and the call cannot be overtaken.
    QMetaObject::invokeMethod(
        app,
        [token = m_token, f = std::move(f)] {
            guarded([&] {
                if (token->item)
                    f(*token->item);
            });
        },
        Qt::QueuedConnection);
}

}  // namespace framework
