/*
 * Stands in for the main window by keeping the practices in a list it owns and recording captions,
 * progress and the closing request in plain fields a test can read. Requests from the commands
 * come back through the PracticeHost overrides, and closing a practice goes the other way, asking
 * the commands before the object is dropped.
 */
#pragma once
// The main window as the document commands see it, without windows: each
// practice is a bare document; closing runs the window's close and destroy.

#include "practice/document/comandi_documento.h"
#include "practice/document/pratica.h"

#include <algorithm>
#include <memory>
#include <vector>

class TestHost : public PracticeHost
{
public:
    DocumentCommands commands{*this};
    // The list holds pointers, so the address of a practice stays valid while others are added or
    // removed.
    std::vector<std::unique_ptr<TPratica>> open;
    TPratica *active = nullptr;
    bool mainWindowClosed = false;
    std::map<TPratica *, QString> captions;
    std::vector<int> progress;

    std::vector<TPratica *> practices() override
    {
        std::vector<TPratica *> list;
        for (auto &p : open)
            list.push_back(p.get());
        return list;
    }
    TPratica *activePractice() override { return active; }
    TPratica *createPractice() override
    {
        open.push_back(std::make_unique<TPratica>());
        active = open.back().get();
        return active;
    }
    void destroyPractice(TPratica *practice) override
    {
        // FormDestroy takes the practice by reference, so it must run before the erase below frees
        // it. The practice must be in the list.
        commands.FormDestroy(*practice);
        captions.erase(practice);
        open.erase(std::find_if(open.begin(), open.end(),
                                [practice](auto &p) { return p.get() == practice; }));
        // The practice opened last among those left becomes active, even if another one was active
        // before.
        active = open.empty() ? nullptr : open.back().get();
    }
    void closePractice(TPratica *practice) override
    {
        if (commands.FormClose(*practice))
            destroyPractice(practice);
    }
    void activatePractice(TPratica *practice) override { active = practice; }
    void setPracticeCaption(TPratica *practice, const QString &caption) override
    {
        captions[practice] = caption;
    }
    void setPracticeEnabled(TPratica *, bool) override {}
    void closeMainWindow() override { mainWindowClosed = true; }
    void updateItems() override {}
    void showProgress(int position) override { progress.push_back(position); }
};
