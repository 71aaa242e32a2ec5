#pragma once

#include <QFileDevice>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <string>
#include <vector>

#include "installer/install_manifest.h"
#include "installer/install_plan.h"
#include "platform/desktop_registration.h"
#include "platform/dialogs.h"
#include "shared/text_table.h"

class QCheckBox;
class QComboBox;
class QFileSystemModel;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QTreeView;

namespace qova {

// The installer's one window: the folder, language and shortcut choice, then Install runs
// the folder check, the copy and the registration, shows the closing screen and ends.
// Events and procedures are public so that tests can drive the window.
class kwelpsu : public QWidget {
    Q_OBJECT

  public:
    kwelpsu(Dialogs& dialogs, DesktopRegistration& registration, QWidget* parent = nullptr);

    // Controls.
    QFrame* fr_stsrt;
    QLabel* Picture1;
    QLabel* Picture2;
    QLabel* lpad;
    QLineEdit* tpad;
    QComboBox* Drive1;
    QTreeView* Dir1;
    QLabel* ltaal;
    QComboBox* Combo1;
    QCheckBox* chkst;
    QPushButton* cinstall;
    QPushButton* cexit;
    QLabel* lend;
    QLabel* Label1;  // outcome of the program path registration: "Ok" or "Fout"
    QTimer* Timer1;  // applies a change of the language list
    QTimer* Timer2;  // ends the closing screen

    // State.
    TextTable Texts;
    std::string SettingsRecord;
    int LanguageNumber = 1;
    int SelectedLanguage = 1;
    int CopySettings = 1;
    int FolderCheck = 0;
    int WaitFlag = 0;
    QString StartDir;
    QString InstallFolder;
    QString AppFolder;
    QString ExeName;
    QString ItemCaption;
    bool Ended = false;      // the program has ended (Cancel, the end of the run, or the close box)
    bool Installed = false;  // every file was copied; only then is anything registered
    bool LanguageStored = false;  // the language list has been applied to SettingsRecord

    // Events.
    void Form_Load();
    void Combo1_Click();
    void Timer1_Timer();
    void Drive1_Change();
    void Dir1_Change();
    void cinstall_Click();
    void Timer2_Timer();
    void cexit_Click();

    // Procedures.
    void preset();              // reads the settings, picks the language, starts at home
    void taalhandle();          // loads the texts of LanguageNumber and applies the captions
    void padcheck();            // checks and makes the chosen folder; sets FolderCheck
    void transf();              // copies the files, then registers; a failed copy is undone
    void checkini();            // asks whether settings already in the folder are replaced
    void ProgManGroupCreate();  // the program's menu folder
    void ProgManItemAdd();      // the program's menu entry
    void cmdRegMachine();       // the desktop shortcut
    void AppPathSet();          // registers the program's path; Label1 shows the outcome
    // The record of what this run wrote, for the uninstall; on failure, the reason.
    bool writeManifest(const install::Reach& reach, QString& reason);

    // The folder list: its chosen folder, and choosing one (which raises Dir1_Change).
    QString Dir1Path() const;
    void setDir1Path(const QString& folder);
    // The roots of the mounted file systems, as Drive1 lists them after the home.
    QStringList mountRoots() const;
    // The banner of Picture1 and Picture2, drawn for the pixel ratio `ratio`.
    static QPixmap bannerPicture(qreal ratio);

  signals:
    void ended();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    // The launcher that starts the installed client from the user's PATH.
    static QString launcherName();
    // Draws the banner for the pixel ratio of the screen the window is on.
    void drawBanner();
    QString text(int slot) const;
    // Text `slot`, or `fallback` when no language gave it one, so that no message or
    // caption of the run is ever blank.
    QString textOr(int slot, const QString& fallback) const;
    std::string startFile(const char* name) const;  // a file of the distribution
    ProgramItem programItem() const;
    void endProgram();
    void finish();
    // Copies one file of the plan; on failure, the reason for the message.
    bool copyStep(const install::CopyStep& step, QString& reason);
    // Takes back what a failed run made: the files it added and the folders it made.
    void rollBack();
    // A file as it lay before the registration wrote over it; `existed` false: the run made it.
    struct SavedFile {
        QString path;
        bool existed = false;
        QByteArray bytes;
        QFileDevice::Permissions mode;
    };
    static std::vector<SavedFile> saveFiles(const QStringList& paths);
    // Puts back the files the registration wrote over as they were `before`, and removes
    // the ones and the folders (from `foldersBefore` on in its list) it made.
    void undoRegistration(const std::vector<SavedFile>& before, qsizetype foldersBefore);

    Dialogs& dialogs_;
    DesktopRegistration& registration_;
    QFileSystemModel* folders_;
    QStringList madeFolders_;  // folders that padcheck made, outermost first
    QStringList addedFiles_;   // files of the folder that this run added
    install::Manifest manifest_;
    install::Distribution distribution_;  // where the files to copy are read
    bool screenFollowed_ = false;         // the banner is redrawn on a change of screen
};

}  // namespace qova
