/*
 * Gives Qt accessibility interfaces for TVtToolButton objects. A factory, installed once, makes a
 * ToolButtonAccessible for each such object and returns none for any other object. The interface
 * reads the button's style on every query, so its role, state and actions follow a style set after
 * the button was made.
 */
#include "widgets/VtToolButtonAccessible_p.h"

#include "widgets/VtToolBar.h"

#include <QAccessibleWidget>

#include <mutex>

namespace widgets {

namespace {

class ToolButtonAccessible : public QAccessibleWidget {
public:
    // QAccessible::Button is only the base role passed to the widget interface; role() below
    // answers from the current style instead.
    explicit ToolButtonAccessible(TVtToolButton* button) : QAccessibleWidget(button, QAccessible::Button) {}

    QAccessible::Role role() const override
    {
        switch (button()->style()) {
        case TVtToolButtonStyle::tbsSeparator:
            return QAccessible::Separator;
        case TVtToolButtonStyle::tbsCheck:
            return QAccessible::CheckBox;
        case TVtToolButtonStyle::tbsButton:
            break;
        }
        return QAccessible::Button;
    }

    QAccessible::State state() const override
    {
        // Adds to the generic widget state: checkable and checked for a check button, pressed for
        // a push button; a separator keeps the generic state unchanged.
        QAccessible::State s = QAccessibleWidget::state();
        if (button()->style() == TVtToolButtonStyle::tbsCheck) {
            s.checkable = true;
            s.checked = button()->isChecked();
        } else if (button()->style() == TVtToolButtonStyle::tbsButton) {
            s.pressed = button()->isDown();
        }
        return s;
    }

    QStringList actionNames() const override
    {
        if (!button()->isEnabled())
            return {};
        switch (button()->style()) {
        case TVtToolButtonStyle::tbsSeparator:
            return {};
        case TVtToolButtonStyle::tbsCheck:
            return {toggleAction()};
        case TVtToolButtonStyle::tbsButton:
            break;
        }
        return {pressAction()};
    }

    void doAction(const QString& action) override
    {
        // Checked against actionNames, so a disabled button or a separator ignores every action;
        // Press and Toggle both run as a click.
        if (actionNames().contains(action))
            button()->click();
    }

private:
    // The static_cast holds because the factory builds this interface only for objects whose
    // qobject_cast to TVtToolButton succeeded.
    TVtToolButton* button() const { return static_cast<TVtToolButton*>(widget()); }
};

QAccessibleInterface* factory(const QString&, QObject* object)
{
    if (auto* button = qobject_cast<TVtToolButton*>(object))
        return new ToolButtonAccessible(button);
    // A null result leaves the object to Qt's other factories and its built-in interfaces.
    return nullptr;
}

}  // namespace

void installToolButtonAccessibility()
{
    static std::once_flag once;
    // The once_flag makes every later call return without installing the factory again.
    std::call_once(once, [] { QAccessible::installFactory(factory); });
}

}  // namespace widgets
