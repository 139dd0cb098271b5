/*
 * Lays out one card with the name, the version and two places on disk, each with a button. The
 * path labels start empty; `reload` fills them once both exist, and again whenever the page is
 * shown, from what the support files answer at that moment. The buttons call the support files
 * directly and do not use the displayed text.
 */
#include "TolmoSettings/Views/AboutSection.h"

#include "TolmoCommon/SupportFiles.h"
#include "TolmoCommon/Views/PlainText.h"
#include "TolmoCommon/Views/SettingsCard.h"
#include "TolmoCommon/Views/TokenText.h"
#include "TolmoSettings/Views/SettingsCardPage.h"
#include "TolmoSettings/Views/SettingsRow.h"
#include "TolmoSettings/Views/TokenLabel.h"
#include "TolmoShared/AppIdentity.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace tolmo {
namespace {

using DesignTokens::Palette;
using DesignTokens::TypeRole;

TokenLabel* selectable(const QString& text, TypeRole role, Palette colour) {
    auto* label = new TokenLabel(text, role, colour);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return label;
}

// On Linux `string()` gives the path's bytes as they are and `fromStdString` reads them as UTF-8,
// so a name in another encoding shows replacement characters.
QString pathText(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

} // namespace

AboutSection::AboutSection(AppVersion version, const SupportFiles& supportFiles, QWidget* parent)
    : SettingsCardPage(parent), supportFiles_(supportFiles) {
    auto* about = addCard(new SettingsCard(QStringLiteral("About")));

    auto* identity = new QWidget;
    auto* lines = new QVBoxLayout(identity);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(2);
    lines->addWidget(
        new TokenText(PlainText::of(AppIdentity::displayName), TypeRole::title, Palette::textPrimary));
    version_ =
        selectable(PlainText::of("Version " + version.display()), TypeRole::row, Palette::textSecondary);
    lines->addWidget(version_);
    lines->addWidget(
        new TokenText(QStringLiteral("Mail client for Linux"), TypeRole::caption, Palette::textTertiary));
    about->addContent(identity);

    // A place: its title over its path, which can be selected and copied, and the button that shows it.
    auto place = [this, about](const QString& title, QLabel*& path, QPushButton*& show,
                               std::function<void()> action) {
        about->addContent(new Hairline);
        auto* label = SettingsRow::label(title, {});
        // `path` and `show` are references to the page's own pointers, so each call of `place`
        // fills one pair of fields, which `reload` and the accessors depend on.
        path = selectable({}, TypeRole::caption, Palette::textSecondary);
        // The path goes under the title, inside the label's own layout. The cast gives null for
        // any other kind of layout, so SettingsRow::label has to keep building a vertical one.
        qobject_cast<QVBoxLayout*>(label->layout())->addWidget(path);
        show = new QPushButton(QString::fromUtf8(showButton));
        // The page is the connection's context, so the handler, which reaches the page through
        // `action`, is disconnected when the page is destroyed.
        connect(show, &QPushButton::clicked, this, [action = std::move(action)] { action(); });
        about->addContent(new SettingsRow(label, show));
    };
    place(QStringLiteral("Data folder"), dataFolder_, showDataFolder_,
          [this] { supportFiles_.showDataFolder(); });
    place(QStringLiteral("Log file"), logFile_, showLogFile_, [this] { supportFiles_.showLogFile(); });
    reload();
}

void AboutSection::reload() {
    dataFolder_->setText(pathText(supportFiles_.dataFolder()));
    const auto log = supportFiles_.logFile();
    logFile_->setText(log ? pathText(*log) : QString::fromUtf8(noLogFile));
}

void AboutSection::showEvent(QShowEvent* event) {
    reload();
    QWidget::showEvent(event);
}

} // namespace tolmo
