#pragma once

#include "TolmoMIME/Building/OutgoingAttachment.h"

#include <QScrollArea>
#include <vector>

class QHBoxLayout;

namespace tolmo {

// The attachments as a row of chips, each with its file's name and a button that removes it.
class AttachmentStrip : public QScrollArea {
    Q_OBJECT

public:
    explicit AttachmentStrip(QWidget* parent = nullptr);

    void show(const std::vector<OutgoingAttachment>& attachments);
    int chips() const;

signals:
    void removeAsked(std::size_t position);

private:
    QWidget* chip(const OutgoingAttachment& attachment, std::size_t position);

    QHBoxLayout* row_;
    std::vector<OutgoingAttachment> shown_;
};

} // namespace tolmo
