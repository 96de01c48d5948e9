#pragma once

// Shared set-up of the command tests: a launcher and a file-operation runner
// that record instead of starting programs or showing dialogs, and a driver
// that acts on a popup menu once it is open (the menus are modal).
#include "RecordingLauncher.h"
#include "ShellBrowserFixture.h"

#include "platform/fileops/FileOperationRunner.h"
#include "platform/posix/FileNameCodec.h"
#include "platform/uiobjects/DocumentLauncher.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <memory>

namespace commandtest {

using testenv::RecordingLauncher;

// Deletes what it is asked to, except the paths in `keep` (a file the user
// chose to skip, or one another program holds), and reports `resultCode`.
class RecordingRunner : public platform::FileOperationRunner {
public:
    QList<platform::FileOperationRequest> requests;
    QStringList keep;
    int resultCode = 0;
    platform::FileOperationResult run(QWidget*, const platform::FileOperationRequest& request) override
    {
        requests.append(request);
        for (const QString& source : request.sources)
            if (!keep.contains(source))
                std::remove(platform::encodeFileName(source).constData());
        platform::FileOperationResult result;
        result.resultCode = resultCode;
        return result;
    }
};

// The captions of a menu, "-" for separators, a submenu as "Title[...]".
inline QStringList describe(const QMenu& menu)
{
    QStringList items;
    for (QAction* action : menu.actions()) {
        if (action->isSeparator())
            items << QStringLiteral("-");
        else if (action->menu())
            items << action->text() + u'[' + describe(*action->menu()).join(u',') + u']';
        else
            items << action->text();
    }
    return items;
}

inline QAction* actionNamed(const QMenu& menu, const QString& text)
{
    for (QAction* action : menu.actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

// Chooses an entry the way the keyboard does: highlight, then Return.
inline void choose(QMenu& menu, const QString& text)
{
    QAction* action = actionNamed(menu, text);
    EXPECT_TRUE(action) << "no entry " << text.toStdString() << " in " << describe(menu).join(u' ').toStdString();
    if (!action) {
        menu.close();
        return;
    }
    menu.setActiveAction(action);
    QTest::keyClick(&menu, Qt::Key_Return);
}

// Once a popup menu is open, records its captions and hands it to `act`,
// which chooses an entry or closes it. Whatever is still open after the
// hard timeout is closed, so a test never hangs on a modal menu.
class MenuDriver : public QObject {
public:
    explicit MenuDriver(std::function<void(QMenu&)> act, int timeoutMs = 10000)
        : m_act(std::move(act)), m_deadline(timeoutMs)
    {
        connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
        m_timer.start(5);
    }
    QStringList shown;  // captions of the menu when it opened
    int opened = 0;     // how many menus were shown

private:
    void poll()
    {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu && menu->isVisible() && !m_busy) {
            m_busy = true;
            ++opened;
            shown = describe(*menu);
            m_act(*menu);
            m_busy = false;
        }
        if (m_deadline.hasExpired()) {
            for (int i = 0; i < 16 && QApplication::activePopupWidget(); ++i)
                QApplication::activePopupWidget()->close();
        }
    }
    std::function<void(QMenu&)> m_act;
    QDeadlineTimer m_deadline;
    QTimer m_timer;
    bool m_busy = false;
};

class CommandsTest : public ShellBrowserTest {
protected:
    void SetUp() override
    {
        ShellBrowserTest::SetUp();
        m_previousLauncher = platform::setDocumentLauncher(launcher);
        m_previousRunner = platform::setFileOperationRunner(runner);
    }
    void TearDown() override
    {
        platform::setFileOperationRunner(m_previousRunner);
        platform::setDocumentLauncher(m_previousLauncher);
        ShellBrowserTest::TearDown();
    }

    // A browser on the tree with `name` as its current object.
    void bindTo(shell::TShellBrowser& browser, const QString& name) const
    {
        browser.SetFolder(tree.path());
        if (!name.isEmpty())
            browser.SetObjectName(name);
    }

    static QString menuVerb(shell::TShellBrowser& browser, QMenu* application, std::function<void(QMenu&)> act,
                            QAction* insertion = nullptr, QStringList* shown = nullptr)
    {
        MenuDriver driver(std::move(act));
        QString verb = QStringLiteral("<unset>");
        browser.ShowContextMenu(QPoint(10, 10), application, verb, insertion);
        if (shown)
            *shown = driver.shown;
        return verb;
    }

    std::shared_ptr<RecordingLauncher> launcher = std::make_shared<RecordingLauncher>();
    std::shared_ptr<RecordingRunner> runner = std::make_shared<RecordingRunner>();

private:
    std::shared_ptr<platform::DocumentLauncher> m_previousLauncher;
    std::shared_ptr<platform::FileOperationRunner> m_previousRunner;
};

}  // namespace commandtest
