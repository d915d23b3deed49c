#pragma once
// The dialog service of the running program: real modal windows.

#include "platform/ui/dialog_service.h"

namespace platform
{

class QtDialogService : public DialogService
{
public:
    int message(const MessageRequest &request) override;
    void beep() override;
    std::optional<QString> inputText(const InputRequest &request) override;
    QString openFile(const FileRequest &request) override;
    QStringList openFiles(const FileRequest &request) override;
    QString saveFile(const FileRequest &request) override;
    QString chooseFolder(const FileRequest &request) override;
};

} // namespace platform
