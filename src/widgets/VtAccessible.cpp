#include "widgets/VtAccessible_p.h"

#include "widgets/VtLabel.h"

#include <QAccessibleWidget>

#include <mutex>

namespace widgets {

namespace {

// A label that does something when clicked: a screen reader announces it as
// a link, by its caption, with a press action that clicks it.
class ClickableLabelAccessible : public QAccessibleWidget {
public:
    explicit ClickableLabelAccessible(TVtLabel* label) : QAccessibleWidget(label, QAccessible::Link) {}

    QString text(QAccessible::Text t) const override
    {
        const QString own = QAccessibleWidget::text(t);
        if (t == QAccessible::Name && own.isEmpty())
            return label()->text();
        return own;
    }

    QStringList actionNames() const override
    {
        return label()->isEnabled() ? QStringList{pressAction()} : QStringList{};
    }

    void doAction(const QString& action) override
    {
        if (action == pressAction() && label()->isEnabled())
            label()->click();
    }

private:
    TVtLabel* label() const { return static_cast<TVtLabel*>(widget()); }
};

QAccessibleInterface* factory(const QString& className, QObject* object)
{
    Q_UNUSED(className);
    auto* label = qobject_cast<TVtLabel*>(object);
    if (label && label->clickable())
        return new ClickableLabelAccessible(label);
    return nullptr;
}

}  // namespace

void installAccessibleFactory()
{
    static std::once_flag once;
    std::call_once(once, [] { QAccessible::installFactory(factory); });
}

}  // namespace widgets
