/*
 * Checks what the accessibility layer reports for toolbar buttons: a role that follows the style
 * (button, separator or check box), the name taken from the hint, the checkable and checked state,
 * and whether press and toggle actions are offered and take effect. Two small helpers carry the
 * checks: one fetches a button's interface, the other asks whether a named action is listed.
 */
#include "widgets/VtToolBar.h"

#include <QAccessible>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace widgets;

namespace {

// EXPECT rather than ASSERT lets the helper still return the pointer; the test then asserts all
// three interfaces together.
QAccessibleInterface* accessible(TVtToolButton* button)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(button);
    EXPECT_NE(iface, nullptr);
    return iface;
}

bool offers(QAccessibleInterface* iface, const QString& action)
{
    // A button with no action interface at all counts as offering nothing.
    return iface->actionInterface() && iface->actionInterface()->actionNames().contains(action);
}

}  // namespace

// The role follows the style set after the button was made, so a spacer is
// never announced as a nameless button.
TEST(TVtToolButtonAccessible, SpacersAreSeparatorsButtonsPressAndCheckButtonsToggle)
{
    TVtToolBar bar;
    TVtToolButton* back = bar.addButton(QStringLiteral("tbbBack"), QStringLiteral("Back"), 0);
    TVtToolButton* spacer = bar.addSeparator();
    TVtToolButton* icons = bar.addButton(QStringLiteral("tbbIcons"), QStringLiteral("Show Icons"), 1,
                                         QStringLiteral("Icons"), TVtToolButtonStyle::tbsCheck);
    QSignalSpy backClicks(back, &QAbstractButton::clicked);

    QAccessibleInterface* backAcc = accessible(back);
    QAccessibleInterface* spacerAcc = accessible(spacer);
    QAccessibleInterface* iconsAcc = accessible(icons);
    ASSERT_TRUE(backAcc && spacerAcc && iconsAcc);

    EXPECT_EQ(backAcc->role(), QAccessible::Button);
    EXPECT_EQ(backAcc->text(QAccessible::Name), QStringLiteral("Back"));
    EXPECT_EQ(spacerAcc->role(), QAccessible::Separator);
    EXPECT_FALSE(offers(spacerAcc, QAccessibleActionInterface::pressAction()));
    EXPECT_EQ(iconsAcc->role(), QAccessible::CheckBox);
    EXPECT_EQ(iconsAcc->text(QAccessible::Name), QStringLiteral("Show Icons"));
    EXPECT_TRUE(iconsAcc->state().checkable);
    EXPECT_FALSE(iconsAcc->state().checked);

    backAcc->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(backClicks.count(), 1);
    // Toggling through the interface leaves the check button down, and the accessible state
    // reports it as checked.
    iconsAcc->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_TRUE(icons->down());
    EXPECT_TRUE(iconsAcc->state().checked);

    // A disabled button offers nothing to press, like a click that is ignored.
    back->setEnabled(false);
    EXPECT_TRUE(backAcc->state().disabled);
    EXPECT_FALSE(offers(backAcc, QAccessibleActionInterface::pressAction()));
    // Pressed through the interface while disabled, Back does not click; the count stays at the 1
    // from the earlier press.
    backAcc->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(backClicks.count(), 1);
}
