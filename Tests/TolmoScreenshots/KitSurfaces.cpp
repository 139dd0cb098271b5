// The kit's own pieces, as the windows draw them.

#include "Surfaces.h"
#include "TolmoCommon/Views/KeyCap.h"

#include <QGridLayout>
#include <QLabel>

namespace tolmo::screenshots {
namespace {

KeyChord chord(const char* stored) {
    return *KeyChord::fromStoredText(stored);
}

const Surface keyCaps{"kit-key-caps", [] {
                          auto widget = std::make_unique<QWidget>();
                          auto* grid = new QGridLayout(widget.get());
                          int row = 0;
                          for (auto [title, stored] : {std::pair{"Open the command bar", "cmd+k"},
                                                       {"Reply to everyone", "cmd+shift+r"},
                                                       {"Find in message", "cmd+opt+f"},
                                                       {"Get mail (all accounts)", "f5"},
                                                       {"Archive", "cmd+ctrl+a"},
                                                       {"Send", "cmd+return"},
                                                       {"Delete", "forwarddelete"},
                                                       {"Show keyboard shortcuts", "?"}}) {
                              auto* label = new QLabel(title);
                              label->setTextFormat(Qt::PlainText);
                              grid->addWidget(label, row, 0);
                              grid->addWidget(new KeyCapRow(chord(stored)), row, 1, Qt::AlignLeft);
                              ++row;
                          }
                          return widget;
                      }};

} // namespace
} // namespace tolmo::screenshots
