#pragma once

#include <QWebEngineView>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QVariant;

namespace tolmo {

class ConfinedPage;
class ConfinedProfile;

// The editor: the editor's page on a confined profile of its own, where only the page's one script of ours
// runs. Our commands run in a script world of their own, out of the page's reach. Typing into it counts as
// typing text, so single-key shortcuts leave it alone. Its colours follow the window palette's.
class EditorWebView : public QWebEngineView {
    Q_OBJECT

public:
    // The page is loaded once, with `startHTML` in its editable element.
    explicit EditorWebView(const std::string& startHTML, QWidget* parent = nullptr);
    ~EditorWebView() override;

    bool isLoaded() const { return loaded_; }
    // `done` hears the script's value, or an invalid one when it failed or the view went first; exactly once.
    void run(const std::string& script, std::function<void(const QVariant&)> done = {});

signals:
    void loaded();

protected:
    void changeEvent(QEvent* event) override;

private:
    bool dark() const;

    std::unique_ptr<ConfinedProfile> confined_;
    ConfinedPage* page_;
    bool loaded_ = false;
    bool shownDark_;
    // Answers not come yet: told with nothing when the view goes.
    std::vector<std::shared_ptr<std::function<void(const QVariant&)>>> waiting_;
};

} // namespace tolmo
