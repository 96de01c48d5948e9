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
    // Shows a line without Stop (an error); hidden again by Dismiss.
    void ShowMessage(const QString& text);
    void Dismiss();
    QString Text() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    QLabel* m_text;
    QPushButton* m_stop;
    std::function<void()> m_onStop;
};

}  // namespace controls
