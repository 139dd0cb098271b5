#pragma once

#include "TolmoCommandBar/CommandCandidate.h"

#include <QWidget>

namespace tolmo {

// One row of the candidate list: the name, the title, and on the right why the command cannot run, the
// row dimmed then; the highlighted row sits on a tint of the accent colour. Every text is plain text.
class CommandCandidateRow : public QWidget {
    Q_OBJECT

public:
    explicit CommandCandidateRow(QWidget* parent = nullptr);

    void setCandidate(const CommandCandidate& candidate, bool highlighted);
    const CommandCandidate& candidate() const { return candidate_; }
    bool isHighlighted() const { return highlighted_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CommandCandidate candidate_{{}, {}, std::nullopt, CommandChip::text({})};
    bool highlighted_ = false;
};

} // namespace tolmo
