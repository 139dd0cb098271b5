#pragma once

#include "TolmoMIME/Building/OutgoingAttachment.h"

#include <QScrollArea>
#include <string>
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

    // What a chip shows of an attachment: compared instead of the bytes, which may be megabytes.
    struct Shown {
        std::string filename;
        std::string mimeType;
        std::size_t size;
        friend bool operator==(const Shown&, const Shown&) = default;
    };

    QHBoxLayout* row_;
    std::vector<Shown> shown_;
};

} // namespace tolmo
