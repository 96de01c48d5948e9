#include "widgets/VtAccessible_p.h"

#include "widgets/VtLabel.h"

#include <QAccessibleWidget>

#include <mutex>

namespace widgets {

namespace {

// A label is read by its caption. One that does something when clicked is
// announced as a link with a press action that clicks it. The role is asked
// each time: Qt may make the interface before the label is made clickable.
class LabelAccessible : public QAccessibleWidget {
public:
    explicit LabelAccessible(TVtLabel* label) : QAccessibleWidget(label, QAccessible::StaticText) {}

    QAccessible::Role role() const override
    {
        return label()->clickable() ? QAccessible::Link : QAccessible::StaticText;
    }

    QString text(QAccessible::Text t) const override
    {
        const QString own = QAccessibleWidget::text(t);
        if (t == QAccessible::Name && own.isEmpty())
            return label()->text();
        return own;
    }

    QStringList actionNames() const override
    {
        return label()->clickable() && label()->isEnabled() ? QStringList{pressAction()} : QStringList{};
    }

    void doAction(const QString& action) override
    {
        if (action == pressAction() && label()->clickable() && label()->isEnabled())
            label()->click();
    }

private:
    TVtLabel* label() const { return static_cast<TVtLabel*>(widget()); }
};

QAccessibleInterface* factory(const QString& className, QObject* object)
{
    Q_UNUSED(className);
    if (auto* label = qobject_cast<TVtLabel*>(object))
        return new LabelAccessible(label);
    return nullptr;
}

}  // namespace

void installAccessibleFactory()
{
    static std::once_flag once;
    std::call_once(once, [] { QAccessible::installFactory(factory); });
}

}  // namespace widgets
