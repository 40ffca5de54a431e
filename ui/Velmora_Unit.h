// The main window: its controls and defaults, Create, Make, Exit and the field hints.
#pragma once

#include <memory>

#include <QWidget>

#include "core/scripts.h"
#include "platform/platform.h"
#include "ui_Velmora_Unit.h"

/// The program's one window; its fields are the controls of the stored layout.
class TfrmMain : public QWidget, private Ui::TfrmMain {
    Q_OBJECT

public:
    /// system carries out Create runs (the real platform when null); the question always
    /// comes from this window's box.
    explicit TfrmMain(std::unique_ptr<platform::Platform> system = nullptr,
                      QWidget *parent = nullptr);
    ~TfrmMain() override;

    // Create, the mirrored output name and Exit.
    void btnCreateClick();
    void btnExitClick();
    void edtInputChange();
    core::CreateSettings ReadCreateSettings() const;

    // Make and the digits-only index fields.
    void btnMakeSeqClick();
    void edtFromChange();
    void edtToChange();

    // The hint area.
    void ShowFieldHint(const char *hint);
    void ClearFieldHint();

    void edtTestSeqEnter();
    void edtTestSeqExit();
    void edtFromEnter();
    void edtFromExit();
    void edtToEnter();
    void edtToExit();
    void chkAddZeroEnter();
    void chkAddZeroExit();
    void btnMakeSeqEnter();
    void btnMakeSeqExit();
    void edtTmpInpEnter();
    void edtTmpInpExit();
    void edtInputEnter();
    void edtInputExit();
    void edtExtInpEnter();
    void edtExtInpExit();
    void edtTmpOutEnter();
    void edtTmpOutExit();
    void edtExtOutEnter();
    void edtExtOutExit();
    void btnCreateEnter();
    void btnCreateExit();
    void btnExitEnter();
    void btnExitExit();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Field;
    class WindowPlatform;

    void SetUpLook();
    void SetUpFields();
    void EnterField(QWidget *control);
    void FilterDigits(QLineEdit *edit);
    const Field *FieldOf(const QObject *control) const;

    std::unique_ptr<platform::Platform> m_system;
    std::vector<Field> m_fields;
    const Field *m_entered = nullptr;
};

/// The one instance, made at start.
extern TfrmMain *frmMain;
