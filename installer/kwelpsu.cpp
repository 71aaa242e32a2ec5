#include "installer/kwelpsu.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QStorageInfo>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "installer/install_plan.h"
#include "shared/byte_file.h"
#include "shared/cp1252.h"
#include "shared/settings_file.h"
#include "shared/ui/logo.h"
#include "shared/ui/qt_texts.h"
#include "shared/wait.h"

namespace qova {

namespace {

constexpr int kFolderLabelText = 168;  // the label of the folder box
constexpr int kTextNoShortcut = 144;   // the desktop shortcut could not be made

QFont boldFont(const QFont& base) {
    QFont f = base;
    f.setBold(true);
    f.setPointSize(12);
    return f;
}

// The hourglass for the length of the installation steps.
class WaitCursor {
  public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

std::string localPath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

// The reason a file could not be written, for the failure message.
QString writeFailure(const QString& name, const QString& folder, int error) {
    QString reason = QStringLiteral("%1 could not be written into %2").arg(name, folder);
    if (error != 0) reason += QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error));
    return reason + u'.';
}

}  // namespace

kwelpsu::kwelpsu(Dialogs& dialogs, DesktopRegistration& registration, QWidget* parent)
    : QWidget(parent), dialogs_(dialogs), registration_(registration) {
    setWindowTitle(QStringLiteral("QOVA Setup"));
    // The program's own mark in the title bar and task list, as the client's windows have.
    setWindowIcon(logoIcon());

    fr_stsrt = new QFrame(this);
    Picture1 = new QLabel(fr_stsrt);
    Picture2 = new QLabel(this);
    drawBanner();

    lpad = new QLabel(QStringLiteral("Folder"), fr_stsrt);
    tpad = new QLineEdit(QDir::homePath() + QStringLiteral("/QOVA"), fr_stsrt);
    lpad->setBuddy(tpad);

    Drive1 = new QComboBox(fr_stsrt);
    // The member's home comes first, before the mounted file systems: a per-user
    // installation goes where the member may write.
    Drive1->addItem(QDir::homePath(), QDir::homePath());
    for (const QString& root : mountRoots()) Drive1->addItem(root, root);

    folders_ = new QFileSystemModel(this);
    folders_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    folders_->setRootPath(QStringLiteral("/"));
    Dir1 = new QTreeView(fr_stsrt);
    Dir1->setModel(folders_);
    Dir1->setHeaderHidden(true);
    Dir1->setSortingEnabled(true);
    Dir1->sortByColumn(0, Qt::AscendingOrder);
    for (int c = 1; c < folders_->columnCount(); ++c) Dir1->hideColumn(c);

    ltaal = new QLabel(QStringLiteral("&Language :"), fr_stsrt);
    Combo1 = new QComboBox(fr_stsrt);
    Combo1->setPlaceholderText(QStringLiteral("English"));
    ltaal->setBuddy(Combo1);
    chkst = new QCheckBox(fr_stsrt);
    chkst->setChecked(true);

    cinstall = new QPushButton(QStringLiteral("&Install"), this);
    cinstall->setFont(boldFont(cinstall->font()));
    cexit = new QPushButton(QStringLiteral("&Cancel"), this);
    cexit->setFont(boldFont(cexit->font()));

    lend = new QLabel(this);
    lend->setFrameShape(QFrame::Box);
    lend->setAlignment(Qt::AlignCenter);
    lend->setWordWrap(true);
    lend->setFont(boldFont(lend->font()));
    lend->setAutoFillBackground(true);
    QPalette grey = lend->palette();
    grey.setColor(QPalette::Window, QColor(0xe0, 0xe0, 0xe0));
    lend->setPalette(grey);
    lend->setMinimumHeight(120);

    Label1 = new QLabel(this);
    Label1->hide();

    Timer1 = new QTimer(this);
    Timer1->setInterval(500);
    Timer2 = new QTimer(this);
    Timer2->setInterval(4000);

    auto* grid = new QGridLayout(fr_stsrt);
    grid->addWidget(Picture1, 0, 0, 1, 2);
    grid->addWidget(lpad, 1, 0);
    grid->addWidget(tpad, 1, 1);
    grid->addWidget(Drive1, 2, 1);
    grid->addWidget(Dir1, 3, 1);
    grid->addWidget(ltaal, 4, 0);
    grid->addWidget(Combo1, 4, 1);
    grid->addWidget(chkst, 5, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cinstall);
    buttons->addWidget(cexit);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Picture2);
    layout->addWidget(lend);
    layout->addWidget(fr_stsrt);
    layout->addLayout(buttons);
    resize(460, 520);

    connect(Combo1, &QComboBox::currentIndexChanged, this, [this] { Combo1_Click(); });
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });
    connect(Timer2, &QTimer::timeout, this, [this] { Timer2_Timer(); });
    connect(Drive1, &QComboBox::currentIndexChanged, this, [this] { Drive1_Change(); });
    connect(Dir1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { Dir1_Change(); });
    connect(cinstall, &QPushButton::clicked, this, [this] { cinstall_Click(); });
    connect(cexit, &QPushButton::clicked, this, [this] { cexit_Click(); });

    Form_Load();
}

QPixmap kwelpsu::bannerPicture(qreal ratio) {
    // Drawn for the screen's pixel ratio, so that it is as sharp as the labels beside it.
    const QSize size(420, 64);
    QPixmap pixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QLinearGradient g(0, 0, size.width(), 0);
    g.setColorAt(0, QColor(0x1f, 0x4e, 0x8c));
    g.setColorAt(1, QColor(0x5d, 0x9c, 0xd8));
    p.fillRect(QRect(QPoint(0, 0), size), g);
    QFont f = p.font();
    f.setBold(true);
    f.setPointSize(22);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(QPoint(16, 0), QSize(size.width() - 16, size.height())),
               Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("QOVA"));
    return pixmap;
}

void kwelpsu::drawBanner() {
    const QPixmap picture = bannerPicture(devicePixelRatioF());
    Picture1->setPixmap(picture);
    Picture2->setPixmap(picture);
}

void kwelpsu::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!screenFollowed_ && windowHandle()) {
        screenFollowed_ = true;
        connect(windowHandle(), &QWindow::screenChanged, this, [this] { drawBanner(); });
    }
    drawBanner();
}

void kwelpsu::keyPressEvent(QKeyEvent* event) {
    // Escape is Cancel, as in any dialog; after Install it ends the closing screen.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        cexit_Click();
        return;
    }
    QWidget::keyPressEvent(event);
}

QString kwelpsu::launcherName() {
    return QString::fromLatin1(install::kLauncherName);
}

QString kwelpsu::text(int slot) const {
    return fromCp1252(Texts[slot]);
}

QString kwelpsu::textOr(int slot, const QString& fallback) const {
    return Texts[slot].empty() ? fallback : text(slot);
}

std::string kwelpsu::startFile(const char* name) const {
    return localPath(distribution_.file(name));
}

QStringList kwelpsu::mountRoots() const {
    QStringList roots;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (volume.isValid() && volume.isReady() && QFileInfo(volume.rootPath()).isDir())
            roots << volume.rootPath();
    }
    roots.removeDuplicates();
    roots.sort();
    return roots;
}

void kwelpsu::Form_Load() {
    lend->hide();
    Picture2->hide();
    CopySettings = 1;
    // The Windows and system folders have no counterpart: the client's libraries come from
    // the system's packages. The current folder needs no drive of its own.
    StartDir = QDir::currentPath();
    distribution_ = install::findDistribution(
        StartDir, QDir(StartDir).filePath(QStringLiteral(QOVA_DATA_DIR_FROM_BIN)),
        QDir(StartDir).filePath(QStringLiteral(QOVA_PROGRAM_DIR_FROM_BIN)));
    preset();
}

void kwelpsu::preset() {
    const std::string file = startFile(settings::kFileName);
    if (distribution_.setupFolder()) {
        SettingsRecord = settings::readRecordFile(file);
    } else {
        // The package's data folder is the system's: its settings are read, never made.
        SettingsRecord = readBytes(file, 0, settings::kRecordSize);
        SettingsRecord.resize(settings::kRecordSize, '\0');
    }
    LanguageNumber = install::presetLanguage(SettingsRecord);
    SelectedLanguage = LanguageNumber;
    taalhandle();

    // The folder tree starts at the member's home, where the proposed folder lies.
    const QString home = QDir::homePath();
    {
        const QSignalBlocker quiet(Drive1);
        Drive1->setCurrentIndex(0);
    }
    Dir1->setRootIndex(folders_->index(home));
    setDir1Path(home);
}

void kwelpsu::taalhandle() {
    loadLanguageTexts(Texts, LanguageNumber, BuiltInTexts::Installer, startFile(kLanguageFileName));
    // The Yes, No and OK of the installer's boxes speak the language chosen.
    useQtTexts(LanguageNumber);
    if (!Texts.captionsEnabled()) return;
    setWindowTitle(text(181));
    cexit->setText(text(183));
    cinstall->setText(text(182));
    ltaal->setText(text(48));
    chkst->setText(text(189));
    // A language file without the folder label keeps the design's word rather than none.
    if (!Texts[kFolderLabelText].empty()) lpad->setText(text(kFolderLabelText));
    Combo1->clear();
    Combo1->addItems(install::languageEntries(Texts));
    // A language without an entry in the list leaves no entry selected.
    Combo1->setCurrentIndex(LanguageNumber - 1 < Combo1->count() ? LanguageNumber - 1 : -1);
    // Selecting raises Click also when the selection stays the same.
    Combo1_Click();
}

void kwelpsu::Combo1_Click() {
    if (!Timer1->isActive()) Timer1->start();
}

void kwelpsu::Timer1_Timer() {
    Timer1->stop();
    // No selected entry (a stored language the list does not name) keeps the language.
    if (Combo1->currentIndex() >= 0) {
        SelectedLanguage = Combo1->currentIndex() + 1;
        if (SelectedLanguage != LanguageNumber) {
            LanguageNumber = SelectedLanguage;
            taalhandle();
        }
    }
    install::storeLanguage(SettingsRecord, LanguageNumber);
    LanguageStored = true;
    // A read-only distribution folder keeps its file; the installed copy gets the language
    // all the same. The package's data folder is the system's and is never written.
    if (distribution_.setupFolder())
        settings::writeRecordFile(SettingsRecord, startFile(settings::kFileName));
}

QString kwelpsu::Dir1Path() const {
    return folders_->filePath(Dir1->currentIndex());
}

void kwelpsu::setDir1Path(const QString& folder) {
    const QModelIndex index = folders_->index(folder);
    if (!index.isValid()) return;
    Dir1->setCurrentIndex(index);
    Dir1->scrollTo(index);
}

void kwelpsu::Drive1_Change() {
    const QString root = Drive1->currentData().toString();
    if (root.isEmpty()) return;
    Dir1->setRootIndex(folders_->index(root));
    setDir1Path(root);
    // Also when the drive cannot be read and the folder list stays where it was.
    tpad->setText(install::folderProposal(root));
}

void kwelpsu::Dir1_Change() {
    const QString folder = Dir1Path();
    if (!folder.isEmpty()) tpad->setText(install::folderProposal(folder));
}

void kwelpsu::cinstall_Click() {
    // A language chosen just before Install is stored first, so that the copied settings
    // carry it and the timer cannot change the captions of the closing screen.
    if (Timer1->isActive()) Timer1_Timer();
    {
        const WaitCursor hourglass;
        padcheck();
        if (FolderCheck == install::kFolderAccepted) transf();
    }

    // Closing screen; it tells whether QOVA was installed.
    if (!Texts[12].empty()) cexit->setText(text(12));
    cinstall->setEnabled(false);
    Picture2->show();
    lend->show();
    lend->setText(Installed ? textOr(186, QStringLiteral("QOVA has been installed. Thank you!"))
                            : textOr(install::kTextNotInstalled,
                                     QStringLiteral("QOVA has not been installed.")));
    fr_stsrt->hide();

    AppPathSet();

    Timer2->start();
    show();
    WaitFlag = 1;
    waitWhile([this] { return WaitFlag == 1; });
    endProgram();
}

void kwelpsu::Timer2_Timer() {
    Timer2->stop();
    WaitFlag = 0;
}

void kwelpsu::cexit_Click() {
    QDir::setCurrent(StartDir);
    endProgram();
}

void kwelpsu::padcheck() {
    InstallFolder = tpad->text();
    FolderCheck = 0;
    const install::FolderDecision d = install::checkFolder(InstallFolder, mountRoots());
    if (!d.accepted) {
        dialogs_.inform(QCoreApplication::applicationName(),
                        d.messageText == install::kTextRootFolder
                            ? textOr(d.messageText, QStringLiteral("Please choose a folder, "
                                                                   "not a whole drive."))
                            : textOr(d.messageText, QStringLiteral("This folder cannot be "
                                                                   "used for QOVA.")));
        QDir::setCurrent(StartDir);
        return;
    }
    InstallFolder = d.folder;
    // Every missing level is made (Windows short names such as "Progra~1" have no meaning
    // here). A folder that still does not exist is refused, so that nothing is registered
    // for a program that was never copied.
    madeFolders_.clear();
    if (makeFolders(InstallFolder, &madeFolders_)) {
        FolderCheck = install::kFolderAccepted;
    } else {
        dialogs_.inform(QCoreApplication::applicationName(),
                        textOr(install::kTextBadFolder,
                               QStringLiteral("This folder cannot be used for QOVA.")));
    }
    QDir::setCurrent(StartDir);
}

void kwelpsu::checkini() {
    const auto length = fileSize(localPath(InstallFolder + u'/' + settings::kFileName));
    if (!length || *length == 0) return;
    if (!dialogs_.askYesNo(textOr(188, QStringLiteral("QOVA Setup")),
                           textOr(187, QStringLiteral("QOVA is installed in this folder "
                                                      "already. Replace its settings?"))))
        CopySettings = 0;
}

bool kwelpsu::copyStep(const install::CopyStep& step, QString& reason) {
    const QString target = InstallFolder + u'/' + QString::fromStdString(step.target);
    const std::string source = startFile(step.source.c_str());
    const bool existed = QFileInfo::exists(target) || QFileInfo(target).isSymLink();
    errno = 0;
    bool ok = false;
    if (step.settings) {
        // Written from the distribution's file and the chosen language, so that a
        // distribution folder that cannot be written still gives the installed client its
        // language.
        const auto size = fileSize(source);
        ok = replaceFile(localPath(target),
                         install::installedSettings(
                             size ? readBytes(source, 0, static_cast<std::size_t>(*size)) : "",
                             LanguageStored ? std::optional<int>(LanguageNumber) : std::nullopt),
                         step.mode);
    } else if (!fileSize(source) && !step.required) {
        return true;
    } else if (!fileSize(source)) {
        reason = QStringLiteral("The setup folder has no file %1.")
                     .arg(QString::fromStdString(step.source));
        return false;
    } else {
        ok = copyFileReplacing(source, localPath(target), step.mode);
    }
    if (!ok) {
        reason = writeFailure(QString::fromStdString(step.target), InstallFolder, errno);
        return false;
    }
    if (!existed) addedFiles_ << target;
    manifest_.add(step.settings ? install::Made::Kept : install::Made::File, target);
    return true;
}

void kwelpsu::rollBack() {
    for (const QString& file : addedFiles_) QFile::remove(file);
    for (auto folder = madeFolders_.crbegin(); folder != madeFolders_.crend(); ++folder)
        QDir().rmdir(*folder);
    addedFiles_.clear();
    madeFolders_.clear();
    manifest_ = {};
}

void kwelpsu::transf() {
    FolderCheck = 0;
    Installed = false;
    checkini();
    addedFiles_.clear();
    manifest_ = {};
    const auto failed = [this](const QString& reason) {
        dialogs_.inform(QCoreApplication::applicationName(),
                        textOr(install::kTextCopyFailed,
                               QStringLiteral("QOVA could not be installed in this folder. "
                                              "Nothing has been registered.")) +
                            QStringLiteral("\n\n") + reason,
                        DialogIcon::Critical);
    };
    for (const install::CopyStep& step : install::copyPlan(CopySettings == 1)) {
        // Every copy counts: a client with files missing is not installed, and nothing is
        // registered for it.
        QString reason;
        if (!copyStep(step, reason)) {
            rollBack();
            failed(reason);
            return;
        }
    }
    if (CopySettings != 1) {
        // The settings kept from before are the member's all the same.
        manifest_.add(install::Made::Kept, InstallFolder + u'/' + settings::kFileName);
    }
    for (const QString& folder : madeFolders_) manifest_.add(install::Made::Folder, folder);

    AppFolder = install::appFolderOf(InstallFolder);
    ExeName = QString::fromLatin1(install::kExeName);
    const install::Reach reach = install::reachOf(InstallFolder, registration_);
    const DesktopRegistration::Written& written = registration_.written();
    const std::vector<SavedFile> before =
        saveFiles(reach.entries + reach.menuFiles + written.files + written.menuFiles);
    const qsizetype foldersBefore = written.folders.size();
    // An older installation here wrote its launcher as "qovaa", in front of the packaged
    // client on the PATH; it goes while it is as that installation wrote it.
    if (const auto older = install::readManifest(reach)) {
        for (const install::ManifestItem& item : older->items) {
            const QString name = QFileInfo(item.path).fileName();
            if (item.kind == install::Made::Entry && name != launcherName() &&
                std::find(std::begin(install::kLauncherNames), std::end(install::kLauncherNames),
                          name) != std::end(install::kLauncherNames) &&
                install::fileDigest(item.path) == item.sha256)
                QFile::remove(item.path);
        }
    }
    // The entries start the client through its launcher, so it is there before them.
    registration_.writeLauncher(launcherName(), AppFolder, ExeName, {});
    ProgManGroupCreate();
    ItemCaption = install::itemCaption(Texts[3]);
    ProgManItemAdd();
    // The menu folder's own uninstall entry.
    const QString installer = QString::fromLatin1(install::kInstallerName);
    const QStringList arguments{QStringLiteral("--uninstall"), InstallFolder};
    const QString launcher = QString::fromLatin1(install::kUninstallLauncher);
    ProgramItem uninstall{QString::fromLatin1(install::kUninstallItemName),
                          AppFolder + installer,
                          AppFolder,
                          QString::fromLatin1(install::kUninstallCaption),
                          AppFolder + QString::fromLatin1(install::kIconFileName),
                          arguments,
                          {},
                          {},
                          {},
                          QString::fromLatin1(install::kInstallerWindowClass)};
    for (const auto& [code, caption] : install::kUninstallCaptions)
        uninstall.localizedCaptions.emplace_back(QString::fromLatin1(code),
                                                 QString::fromUtf8(caption));
    if (registration_.writeLauncher(launcher, AppFolder, installer, arguments))
        uninstall.launcher = registration_.launcherPath(launcher);
    registration_.addItem(uninstall, QString::fromLatin1(install::kGroupName));
    hide();
    // Closing Program Manager's group window by keystrokes has no counterpart on the
    // desktops registered here.
    if (chkst->isChecked()) cmdRegMachine();

    // Without its record the installation cannot be removed: that is a failed installation.
    QString reason;
    if (!writeManifest(reach, reason)) {
        undoRegistration(before, foldersBefore);
        rollBack();
        failed(reason);
        return;
    }
    Installed = true;
}

namespace {

unsigned unixMode(QFileDevice::Permissions p) {
    unsigned mode = 0;
    const std::pair<QFileDevice::Permission, unsigned> bits[] = {
        {QFileDevice::ReadOwner, 0400}, {QFileDevice::WriteOwner, 0200},
        {QFileDevice::ExeOwner, 0100},  {QFileDevice::ReadGroup, 040},
        {QFileDevice::WriteGroup, 020}, {QFileDevice::ExeGroup, 010},
        {QFileDevice::ReadOther, 04},   {QFileDevice::WriteOther, 02},
        {QFileDevice::ExeOther, 01}};
    for (const auto& [flag, bit] : bits) {
        if (p.testFlag(flag)) mode |= bit;
    }
    return mode;
}

}  // namespace

std::vector<kwelpsu::SavedFile> kwelpsu::saveFiles(const QStringList& paths) {
    std::vector<SavedFile> saved;
    for (const QString& path : paths) {
        SavedFile s{path, false, {}, {}};
        QFile f(path);
        if (QFileInfo(path).isFile() && f.open(QIODevice::ReadOnly)) {
            s.existed = true;
            s.bytes = f.readAll();
            s.mode = f.permissions();
        }
        saved.push_back(s);
    }
    return saved;
}

void kwelpsu::undoRegistration(const std::vector<SavedFile>& before, qsizetype foldersBefore) {
    const DesktopRegistration::Written& written = registration_.written();
    for (const QString& path : written.files + written.menuFiles) {
        const auto saved = std::find_if(before.begin(), before.end(),
                                        [&](const SavedFile& s) { return s.path == path; });
        if (saved == before.end() || !saved->existed) QFile::remove(path);
    }
    for (const SavedFile& saved : before) {
        if (!saved.existed) continue;
        QFile f(saved.path);
        if (f.open(QIODevice::ReadOnly) && f.readAll() == saved.bytes) continue;
        f.close();
        // The mode goes on the new file itself, never on what stands at its name by then.
        replaceFile(localPath(saved.path), saved.bytes.toStdString(), unixMode(saved.mode));
    }
    QStringList made = written.folders.mid(foldersBefore);
    std::sort(made.begin(), made.end(),
              [](const QString& a, const QString& b) { return a.size() > b.size(); });
    for (const QString& folder : made) QDir().rmdir(folder);
}

ProgramItem kwelpsu::programItem() const {
    ProgramItem item{QString::fromLatin1(install::kProgramName),
                     AppFolder + ExeName,
                     AppFolder,
                     ItemCaption,
                     AppFolder + QString::fromLatin1(install::kIconFileName),
                     {},
                     {},
                     {},
                     QString::fromLatin1(install::kProgramDesktopId),
                     QString::fromLatin1(install::kClientWindowClass)};
    const QString launcher = registration_.launcherPath(launcherName());
    if (QFileInfo(launcher).isExecutable()) item.launcher = launcher;
    return item;
}

void kwelpsu::ProgManGroupCreate() {
    registration_.createGroup(QString::fromLatin1(install::kGroupName));
}

void kwelpsu::ProgManItemAdd() {
    registration_.addItem(programItem(), QString::fromLatin1(install::kGroupName));
}

void kwelpsu::cmdRegMachine() {
    // The member ticked it: a shortcut that could not be made is said, not passed over.
    if (!registration_.createDesktopShortcut(programItem()))
        dialogs_.inform(QCoreApplication::applicationName(),
                        textOr(kTextNoShortcut, QStringLiteral("The shortcut on the desktop "
                                                               "could not be made.")));
}

void kwelpsu::AppPathSet() {
    // After a rejected folder or a failed copy nothing was installed, and nothing is
    // registered.
    const bool ok = Installed && !ExeName.isEmpty() && !AppFolder.isEmpty() &&
                    registration_.writeLauncher(launcherName(), AppFolder, ExeName, {});
    Label1->setText(ok ? QStringLiteral("Ok") : QStringLiteral("Fout"));
}

bool kwelpsu::writeManifest(const install::Reach& reach, QString& reason) {
    const DesktopRegistration::Written& written = registration_.written();
    for (const QString& file : written.files) manifest_.add(install::Made::Entry, file);
    for (const QString& file : written.menuFiles) manifest_.add(install::Made::Menu, file);
    for (const QString& folder : written.folders) manifest_.add(install::Made::Folder, folder);
    // A second installation into the folder adds what the first one made and this one did
    // not make again; of an older record only what lies within the reach counts.
    if (const auto older = install::readManifest(reach)) manifest_.mergeOlder(*older);
    errno = 0;
    if (install::writeManifest(InstallFolder, manifest_)) return true;
    reason = writeFailure(QString::fromLatin1(install::kManifestFileName), InstallFolder, errno);
    return false;
}

void kwelpsu::finish() {
    if (Ended) return;
    Ended = true;
    WaitFlag = 0;
    Timer1->stop();
    Timer2->stop();
    emit ended();
}

void kwelpsu::endProgram() {
    finish();
    close();
}

void kwelpsu::closeEvent(QCloseEvent* event) {
    // The close box ends the program like Cancel, and ends the closing screen early.
    finish();
    event->accept();
}

}  // namespace qova
