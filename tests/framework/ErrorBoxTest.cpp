/*
 * Checks that error text gains a final full stop only where it lacks one, that guarded() turns
 * each kind of exception into one shown message and a false result, that a presenter which throws
 * does not escape guarded(), and that posted messages arrive later with their parameters.
 * ShownErrors installs a presenter that collects texts for its lifetime and puts the previous
 * presenter back when destroyed, so texts shown elsewhere during a test land in its list.
 */
#include "framework/ErrorBox.h"
#include "framework/Exceptions.h"
#include "framework/MessageEvents.h"

#include <QCoreApplication>
#include <QStringList>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Collects what the error box would have shown.
class ShownErrors {
public:
    ShownErrors()
    {
        // The presenter returned here is the one in place before, kept so that the destructor can
        // restore it for later tests.
        m_previous = framework::setErrorPresenter([this](const QString& text) { texts << text; });
    }
    ~ShownErrors() { framework::setErrorPresenter(m_previous); }
    QStringList texts;

private:
    framework::ErrorPresenter m_previous;
};

}  // namespace

TEST(ErrorBox, AddsAFullStopOnlyWhereOneIsMissing)
{
    const struct {
        const char* message;
        const char* shown;
    } cases[] = {
        {"Unable to locate VantrelFD folder on Desktop or in Application Path",
         "Unable to locate VantrelFD folder on Desktop or in Application Path."},
        {"Ends with a stop.", "Ends with a stop."},
        {"Path: /a/b.", "Path: /a/b."},
        {"", ""},
    };
    // The empty message stays empty: no stop is added where there is no text.
    for (const auto& c : cases)
        EXPECT_EQ(framework::errorBoxText(QString::fromUtf8(c.message)), QString::fromUtf8(c.shown));
}

TEST(ErrorBox, GuardedShowsEachKindOfExceptionOnceAndGoesOn)
{
    ShownErrors shown;
    EXPECT_FALSE(framework::guarded([] { throw framework::EOSError(QStringLiteral("Disk gone")); }));
    EXPECT_FALSE(framework::guarded([] { throw std::runtime_error("bad \xc3\xa4 thing"); }));
    // A thrown value that is no exception class is still caught and shown as "Unknown error.".
    EXPECT_FALSE(framework::guarded([] { throw 42; }));
    int ran = 0;
    // With nothing thrown, guarded() runs the callable exactly once and returns true.
    EXPECT_TRUE(framework::guarded([&] { ++ran; }));
    EXPECT_EQ(ran, 1);
    // Texts come in the order of the calls, each with the stop added; the UTF-8 bytes of what()
    // arrive decoded as UTF-8.
    EXPECT_EQ(shown.texts, (QStringList{QStringLiteral("Disk gone."),
                                        QString::fromUtf8("bad \xc3\xa4 thing."),
                                        QStringLiteral("Unknown error.")}));
}

TEST(ErrorBox, APresenterThatThrowsDoesNotEscape)
{
    const auto previous =
        framework::setErrorPresenter([](const QString&) { throw std::runtime_error("box failed"); });
    // guarded() still returns false here, and no exception reaches the test, although the
    // presenter threw.
    EXPECT_FALSE(framework::guarded([] { throw framework::Exception(QStringLiteral("x")); }));
    framework::setErrorPresenter(previous);
}

namespace {

class MessageSink : public QObject {
public:
    QList<std::tuple<int, quintptr, qintptr, QObject*>> received;

protected:
    bool event(QEvent* e) override
    {
        // as() gives a message event only for this message number; every other event goes on to
        // QObject::event.
        if (auto* m = framework::MessageEvent::as(e, framework::WM_RELEASEPANEL)) {
            received.append({m->message(), m->wParam(), m->lParam(), m->object()});
            return true;
        }
        return QObject::event(e);
    }
};

}  // namespace

// A posted message arrives later, with its number and parameters; an object
// destroyed in the meantime arrives as null rather than dangling.
TEST(MessageEvents, PostedMessagesArriveLaterWithTheirNumberAndALiveObjectOnly)
{
    MessageSink sink;
    auto* doomed = new QObject;
    QObject kept;
    framework::postMessage(&sink, framework::WM_RELEASEPANEL, 7, -3, &kept);
    framework::postMessage(&sink, framework::WM_RELEASEPANEL, 0, 0, doomed);
    // Posting does not deliver at once; nothing arrives until the posted events are sent.
    EXPECT_TRUE(sink.received.isEmpty());
    delete doomed;
    QCoreApplication::sendPostedEvents(&sink);

    ASSERT_EQ(sink.received.size(), 2);
    // The unsigned and signed parameters arrive unchanged, including the negative -3, with the
    // object still alive.
    EXPECT_EQ(sink.received[0], std::make_tuple(1025, quintptr(7), qintptr(-3), &kept));
    // The object deleted before delivery arrives as null.
    EXPECT_EQ(std::get<3>(sink.received[1]), nullptr);
    // Qt hands out no other event type with a reserved number.
    EXPECT_NE(QEvent::registerEventType(framework::WM_SHELL_CHANGE), 2011);
}
