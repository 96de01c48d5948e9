#pragma once

#include <QFrame>
#include <QString>

#include <functional>

class QLabel;
class QPushButton;

// The strip across the top of a list while its folder is read in the
// background: "Loading… <folder>" with a Stop button, or a line saying why
// the folder could not be read. It lies over the list's top edge and
// follows the list's width. UI thread only.
namespace controls {

class ListingBanner : public QFrame {
public:
    explicit ListingBanner(QWidget* list);

    // Shows the loading line, with `note` after it when there is one;
    // `stop` runs when the user presses Stop.
    void ShowLoading(const QString& folderName, int itemsSoFar, const QString& note, std::function<void()> stop);
    // While the loading line shows: the count of items so far, the rest kept.
    void CountItems(int itemsSoFar);
    // The line of a folder that could not be read, with the system's reason.
    void ShowUnreadable(const QString& folderName, int error);
    // Shows a line without Stop (an error); hidden again by Dismiss.
    void ShowMessage(const QString& text);
    void Dismiss();
    QString Text() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    void showLoadingText(int itemsSoFar);

    QLabel* m_text;
    QPushButton* m_stop;
    QString m_folderName;  // of the loading line
    QString m_note;
    std::function<void()> m_onStop;
};

}  // namespace controls
