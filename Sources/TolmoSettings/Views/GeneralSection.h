#pragma once

#include "TolmoCommon/SettingsStore.h"
#include "TolmoSettings/Views/SettingsCardPage.h"

namespace tolmo {

class StoredCheckBox;

// The General page: whether deleting a message asks first ("mail.delete.confirm").
class GeneralSection : public SettingsCardPage {
public:
    explicit GeneralSection(SettingsStore settings, QWidget* parent = nullptr);

    StoredCheckBox& asksBeforeDeleting() const { return *asksBeforeDeleting_; }

private:
    StoredCheckBox* asksBeforeDeleting_;
};

} // namespace tolmo
