// The kit's own pieces, as the windows draw them, over realistic sample data.

#include "Surfaces.h"
#include "TolmoCommon/Kit/SymbolArtwork.h"
#include "TolmoCommon/Views/CardFlowLayout.h"
#include "TolmoCommon/Views/InitialsAvatarView.h"
#include "TolmoCommon/Views/KeyCap.h"
#include "TolmoCommon/Views/MenuItems.h"
#include "TolmoCommon/Views/PlainText.h"
#include "TolmoCommon/Views/SettingsCard.h"
#include "TolmoCommon/Views/ShortcutRowView.h"
#include "TolmoCommon/Views/SlotCard.h"
#include "TolmoCommon/Views/TokenText.h"
#include "TolmoCommon/Views/ViewIcons.h"
#include "TolmoCommon/Views/ViewTokens.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace tolmo::screenshots {
namespace {

using DesignTokens::Palette;
using DesignTokens::TypeRole;

// The text must be one that fromStoredText can read, since the result is dereferenced without a
// check.
KeyChord chord(const char* stored) {
    return *KeyChord::fromStoredText(stored);
}

// The label has no parent yet; the layout it is added to gives it one, and with that an owner.
TokenText* text(const QString& words, TypeRole role = TypeRole::row, Palette colour = Palette::textPrimary) {
    return new TokenText(words, role, colour);
}

const Surface keyCaps{"kit-key-caps", [] {
                          auto widget = std::make_unique<QWidget>();
                          auto* grid = new QGridLayout(widget.get());
                          grid->setHorizontalSpacing(24);
                          int row = 0;
                          // Only the first entry names its type: it fixes the element type of the
                          // list, and the braces after it convert to that. The same form is used
                          // for the other lists of pairs below.
                          for (auto [title, stored] : {std::pair{"Open the command bar", "cmd+k"},
                                                       {"Reply to everyone", "cmd+shift+r"},
                                                       {"Find in message", "cmd+opt+f"},
                                                       {"Get mail (all accounts)", "f5"},
                                                       {"Archive", "ctrl+cmd+a"},
                                                       {"Send", "cmd+return"},
                                                       {"Delete", "forwarddelete"},
                                                       {"Show keyboard shortcuts", "?"}}) {
                              grid->addWidget(text(title), row, 0);
                              grid->addWidget(new KeyCapRow(chord(stored)), row, 1, Qt::AlignLeft);
                              ++row;
                          }
                          return widget;
                      }};

// A grid of pictures with their names under them.
std::unique_ptr<QWidget> pictureGrid(const std::vector<std::pair<QString, QIcon>>& pictures, int columns) {
    auto widget = std::make_unique<QWidget>();
    auto* grid = new QGridLayout(widget.get());
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(10);
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        // Picture and name share one cell widget, so the grid moves them together and a long name
        // widens its own column only.
        auto* cell = new QWidget;
        auto* stack = new QVBoxLayout(cell);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(4);
        auto* picture = new QLabel;
        // All pictures are asked for at the large sidebar size, which makes them comparable side
        // by side.
        picture->setPixmap(
            pictures[i].second.pixmap(ViewIcons::size(IconSize::sidebar(SidebarRowSize::large))));
        stack->addWidget(picture, 0, Qt::AlignHCenter);
        auto* name = text(pictures[i].first, TypeRole::detail, Palette::textSecondary);
        stack->addWidget(name, 0, Qt::AlignHCenter);
        // Cells fill row by row: with 11 columns, the picture at index 12 lands in row 1, column
        // 1. The column count must not be zero.
        grid->addWidget(cell, int(i) / columns, int(i) % columns);
    }
    return widget;
}

const Surface icons{"kit-icons", [] {
                        std::vector<std::pair<QString, QIcon>> pictures;
                        // Taken from the full list, so a new icon turns up in the picture without
                        // a change here.
                        for (Icon icon : allIcons())
                            pictures.emplace_back(PlainText::of(rawValue(icon)), ViewIcons::icon(icon));
                        return pictureGrid(pictures, 11);
                    }};

const Surface symbols{"kit-symbols", [] {
                          std::vector<std::pair<QString, QIcon>> pictures;
                          for (const auto& artwork : SymbolArtworks::all()) {
                              // The flag alone is drawn in a fixed orange; the other symbols keep
                              // the colour that ViewIcons gives them by default.
                              bool flag = artwork.symbol == "flag.fill";
                              pictures.emplace_back(
                                  PlainText::of(artwork.symbol),
                                  flag ? ViewIcons::symbol(artwork.symbol, QColor(0xF0, 0x8C, 0x00))
                                       : ViewIcons::symbol(artwork.symbol));
                          }
                          return pictureGrid(pictures, 7);
                      }};

const Surface avatars{
    "kit-avatars", [] {
        auto widget = std::make_unique<QWidget>();
        auto* grid = new QGridLayout(widget.get());
        grid->setHorizontalSpacing(10);
        int row = 0;
        // The names cover what initials have to be made from: two words, a name in quotes, a
        // hyphen, no name at all, letters outside ASCII and a name without blanks. The types are
        // spelled out because std::nullopt alone could not tell which optional is meant.
        for (auto [name, address] :
             {std::pair<std::optional<std::string>, std::string>{"Ada Lovelace", "ada@example.com"},
              {"\"Grace Hopper\"", "grace@navy.example"},
              {"Jean-Luc Picard", "captain@enterprise.example"},
              {std::nullopt, "j.doe@example.org"},
              {"Jürgen Straße", "js@example.de"},
              {"李小龍", "bruce@example.hk"}}) {
            int column = 0;
            // The three sizes take columns 0 to 2, and the counter is left at 3 for the label
            // after them.
            for (double diameter : {28.0, 32.0, 40.0})
                grid->addWidget(new InitialsAvatarView(diameter, name, address), row, column++,
                                Qt::AlignCenter);
            auto* label = new QWidget;
            auto* lines = new QVBoxLayout(label);
            lines->setContentsMargins(0, 0, 0, 0);
            lines->setSpacing(1);
            lines->addWidget(text(name ? PlainText::of(*name) : PlainText::of(address)));
            lines->addWidget(text(PlainText::of(address), TypeRole::caption, Palette::textSecondary));
            grid->addWidget(label, row, column);
            ++row;
        }
        return widget;
    }};

// Puts a caption under a control. Both become children of the returned row, which itself has no
// parent until the caller adds it to a card.
QWidget* settingRow(QWidget* control, const QString& caption) {
    auto* row = new QWidget;
    auto* lines = new QVBoxLayout(row);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(2);
    lines->addWidget(control);
    lines->addWidget(text(caption, TypeRole::caption, Palette::textSecondary));
    return row;
}

const Surface settingsCards{
    "kit-settings-cards", [] {
        auto page = std::make_unique<QWidget>();
        // The width is fixed from below so that the flow layout has room to place cards beside
        // each other.
        page->setMinimumWidth(900);
        auto* flow = new CardFlowLayout(page.get());

        auto* accounts =
            new SettingsCard(QStringLiteral("Accounts"), new QPushButton(QStringLiteral("Add account")));
        // The second name contains an ampersand, which Qt takes as a mnemonic mark in some texts,
        // so the picture shows whether it survives.
        for (auto [name, address] :
             {std::pair{"Ada Lovelace", "ada@example.com"}, {"R&D Team", "rnd@example.org"}}) {
            auto* row = new QWidget;
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(0, 0, 0, 0);
            line->addWidget(new InitialsAvatarView(28, std::string(name), address));
            auto* lines = new QVBoxLayout;
            lines->setSpacing(1);
            lines->addWidget(text(PlainText::of(name)));
            lines->addWidget(text(PlainText::of(address), TypeRole::caption, Palette::textSecondary));
            // The stretch gives the spare width to the two lines of text, which keeps the avatar
            // at the left edge.
            line->addLayout(lines, 1);
            accounts->addContent(row);
        }
        flow->addWidget(accounts);

        auto* mail = new SettingsCard(QStringLiteral("Mail"));
        auto* confirm = new QCheckBox(QStringLiteral("Ask before moving a message to the Trash"));
        confirm->setChecked(true);
        mail->addContent(
            settingRow(confirm, QStringLiteral("A delete from the list or the keyboard asks first.")));
        auto* interval = new QSpinBox;
        interval->setRange(1, 120);
        interval->setValue(10);
        interval->setSuffix(QStringLiteral(" minutes"));
        mail->addContent(
            settingRow(interval, QStringLiteral("How often every account is checked for new mail.")));
        flow->addWidget(mail);

        auto* appearance = new SettingsCard(QStringLiteral("Appearance"));
        auto* theme = new QComboBox;
        theme->addItems({QStringLiteral("Automatic"), QStringLiteral("Light"), QStringLiteral("Dark")});
        // The combo box is left at its first entry, "Automatic", the one the caption explains.
        appearance->addContent(
            settingRow(theme, QStringLiteral("Automatic follows the desktop's light or dark style.")));
        flow->addWidget(appearance);

        auto* shortcuts = new SettingsCard(QStringLiteral("Keyboard shortcuts"),
                                           new QPushButton(QStringLiteral("Reset all")));
        for (auto [title, stored] :
             {std::pair{"Open the command bar", "cmd+k"}, {"Archive", "e"}, {"Move", "m"}}) {
            auto* row = new QWidget;
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(0, 0, 0, 0);
            // The title takes the spare width, which pushes the key caps to the right edge, where
            // they line up from row to row.
            line->addWidget(text(title), 1);
            line->addWidget(new KeyCapRow(chord(stored)));
            shortcuts->addContent(row);
        }
        flow->addWidget(shortcuts);
        return page;
    }};

// A list without frame or ground of its own, so that the card it is put into shows through.
QWidget* paneList(const QStringList& rows) {
    auto* list = new QListWidget;
    list->setFrameShape(QFrame::NoFrame);
    list->setSpacing(2);
    list->setContentsMargins(6, 6, 6, 6);
    list->setAttribute(Qt::WA_MacShowFocusRect, false);
    // The viewport paints its own background apart from the list around it, so both are made
    // clear: this call for the viewport, the style sheet for the list.
    list->viewport()->setAutoFillBackground(false);
    list->setStyleSheet(QStringLiteral("QListWidget { background: transparent; }"));
    for (const QString& row : rows)
        list->addItem(row);
    // Chooses the second row to show the selection. It has to come after the items are added,
    // because a row that does not exist yet cannot become current.
    list->setCurrentRow(1);
    return list;
}

const Surface slotCards{
    "kit-slot-cards", [] {
        auto row = std::make_unique<QWidget>();
        row->setFixedSize(860, 300);
        auto* panes = new QHBoxLayout(row.get());
        panes->setContentsMargins(0, 0, 0, 0);
        // With no spacing in the layout, any gap seen between the panes is drawn by the cards
        // themselves.
        panes->setSpacing(0);
        auto* sidebar =
            paneList({QStringLiteral("All Inboxes"), QStringLiteral("Inbox"), QStringLiteral("Sent"),
                      QStringLiteral("Drafts"), QStringLiteral("Archive")});
        auto* list = paneList({QStringLiteral("Quarterly report draft"), QStringLiteral("Lunch on Friday?"),
                               QStringLiteral("Your order has shipped")});
        auto* reading = new QWidget;
        auto* lines = new QVBoxLayout(reading);
        lines->setContentsMargins(16, 14, 16, 14);
        lines->addWidget(text(QStringLiteral("Lunch on Friday?"), TypeRole::title));
        lines->addWidget(text(QStringLiteral("Grace Hopper <grace@navy.example>"), TypeRole::caption,
                              Palette::textSecondary));
        lines->addStretch();
        // The stretches 2, 3 and 4 share the 860 pixels in ninths, about 191, 287 and 382, as long
        // as no pane needs more than its part.
        panes->addWidget(new SlotCard(sidebar, true, false), 2);
        panes->addWidget(new SlotCard(list, false, true), 3);
        panes->addWidget(new SlotCard(reading, true, false), 4);
        return row;
    }};

const Surface shortcutRows{
    "kit-shortcut-rows", [] {
        auto widget = std::make_unique<QWidget>();
        widget->setFixedWidth(380);
        auto* rows = new QVBoxLayout(widget.get());
        // Rows and hairlines touch, so the spacing seen in the picture is the rows' own.
        rows->setSpacing(0);
        rows->addWidget(text(QStringLiteral("MAIL"), TypeRole::sectionLabel, Palette::accent));
        // The rows differ in what they must fit: one chord, two chords or none, with the two flags
        // at the end varied as well.
        for (const ShortcutRow& row :
             {ShortcutRow{"mail.reply", "Reply", {chord("cmd+r")}, true, true},
              ShortcutRow{"mail.send", "Send", {chord("cmd+return"), chord("cmd+shift+d")}, true, true},
              ShortcutRow{"mail.archive", "Archive", {chord("e"), chord("ctrl+cmd+a")}, true, false},
              ShortcutRow{"mail.find", "Find in message", {chord("cmd+opt+f")}, false, true},
              ShortcutRow{"mail.move", "Move", {}, true, false}}) {
            rows->addWidget(new ShortcutRowView(row));
            rows->addWidget(new Hairline);
        }
        return widget;
    }};

const Surface paletteTokens{
    "kit-palette", [] {
        auto widget = std::make_unique<QWidget>();
        auto* grid = new QGridLayout(widget.get());
        // Matched to allPaletteColours by position, so the names must keep its order and its
        // length; a colour added there needs a name here, or the loop reads past the array.
        const char* names[] = {"textPrimary", "textSecondary", "textTertiary", "accent",   "accentSoft",
                               "selection",   "hover",         "strongBorder", "cardInner"};
        int row = 0;
        for (Palette colour : DesignTokens::allPaletteColours) {
            auto* swatch = new QLabel;
            swatch->setFixedSize(48, 20);
            // A label does not fill its background unless told to, and the palette colour set
            // below would stay unseen.
            swatch->setAutoFillBackground(true);
            QPalette fill = swatch->palette();
            // The colour is looked up for the appearance the widget has now, so a light and a dark
            // run give different swatches.
            fill.setColor(QPalette::Window, ViewTokens::colour(colour, ViewTokens::appearance(*widget)));
            swatch->setPalette(fill);
            grid->addWidget(swatch, row, 0);
            grid->addWidget(text(QString::fromLatin1(names[row])), row, 1);
            ++row;
        }
        // Tied to allTypeRoles by position, under the same rule as the colour names.
        const char* roles[] = {"title", "row", "sectionLabel", "detail", "heading", "caption"};
        // Counting starts again at the top, since the type roles stand in columns 2 and 3 beside
        // the colours.
        row = 0;
        for (TypeRole role : DesignTokens::allTypeRoles) {
            // The role's name stays in the row style to remain readable; only the sample next to
            // it is set in the role itself.
            grid->addWidget(text(QString::fromLatin1(roles[row]), TypeRole::row, Palette::textSecondary), row,
                            2);
            grid->addWidget(text(QStringLiteral("Quarterly report draft"), role), row, 3);
            ++row;
        }
        grid->setColumnMinimumWidth(2, 120);
        return widget;
    }};

// A menu as it opens, drawn into a picture: chords in its shortcut column, names with "&" shown as typed.
std::unique_ptr<QWidget> menuPicture() {
    // The menu lives on the stack and owns its submenu; what leaves the function is a pixmap, so
    // both can go at the end.
    QMenu menu;
    // This entry has an icon, so it is put together by hand, with the chord joined to its text by
    // MenuItems::text.
    menu.addAction(ViewIcons::icon(Icon::archive), MenuItems::text(QStringLiteral("Archive"), chord("e")));
    MenuItems::add(menu, QStringLiteral("Move to folder"), chord("m"));
    MenuItems::add(menu, QStringLiteral("Reply to everyone"), chord("cmd+shift+r"));
    MenuItems::add(menu, QStringLiteral("Open the command bar"), chord("cmd+k"));
    menu.addSeparator();
    auto* move = menu.addMenu(ViewIcons::icon(Icon::folder), QStringLiteral("Move to"));
    MenuItems::add(*move, QStringLiteral("R&D & Sales/Projects"), std::nullopt);
    MenuItems::add(menu, QStringLiteral("R&D & Sales"), std::nullopt);
    // A name written like markup, to show that it is drawn as the characters typed.
    MenuItems::add(menu, QStringLiteral("<img src=\"file:///etc/passwd\">"), std::nullopt);
    // Must be set before popup: the menu then gets its size and layout as if opened, without
    // appearing on the desktop.
    menu.setAttribute(Qt::WA_DontShowOnScreen);
    // popup returns at once, whereas exec would wait here for someone to close the menu.
    menu.popup(QPoint(0, 0));
    // Lets the events that opening has queued run before the picture is taken.
    QApplication::processEvents();
    auto picture = std::make_unique<QLabel>();
    picture->setPixmap(menu.grab());
    return picture;
}

const Surface menu{"kit-menu", menuPicture};

} // namespace
} // namespace tolmo::screenshots
