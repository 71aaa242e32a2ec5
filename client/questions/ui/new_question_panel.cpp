/*
 * Lets the member write a new question, choose its category and subcategory, and send it. The
 * lists are fetched into the catalogue of the shared client state by free functions, which
 * start-up can call before a panel exists; the panel then only shows what the catalogue holds.
 * Choosing a category fetches its subcategories and sets the place filter, which may in turn fetch
 * the places. Every fetch here goes through the one request in the client state, so an answer has
 * to be read before the next fetch is prepared. Sending ends with a fresh question list, which
 * decides whether the panel may close when the service gave no whole answer.
 */
#include "client/questions/ui/new_question_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <algorithm>

#include "client/core/settings_record.h"
#include "client/core/ui/client_context.h"
#include "client/core/ui/twips.h"
#include "client/net/client_state.h"
#include "client/net/fetch.h"
#include "client/net/requests.h"
#include "client/net/ui/unconfirmed_send.h"
#include "client/questions/arrival_check.h"
#include "client/questions/catalogue.h"
#include "shared/cp1252.h"
#include "shared/text_table.h"
#include "shared/ui/keys.h"
#include "shared/ui/named.h"

namespace qova {
namespace {

constexpr int kFrameWidth = 5160;
constexpr int kFrameHeight = 4140;

// The code entry of list entry `k`, empty for the prompt or an entry without one.
template <std::size_t N>
const std::string& codeOf(const std::array<std::string, N>& codes, int k) {
    // Static because a reference to it is returned. A combo box without a choice has index -1,
    // which the first test stops before the cast to an unsigned type.
    static const std::string kNone;
    return k >= 1 && static_cast<std::size_t>(k) < N ? codes[static_cast<std::size_t>(k)] : kNone;
}

// Fills `list` with `entries` and chooses the prompt, without that counting as a choice.
void showEntries(QComboBox* list, const std::vector<std::string>& entries) {
    const QSignalBlocker blocker(list);
    list->clear();
    for (const std::string& entry : entries) list->addItem(fromCp1252(entry));
    list->setCurrentIndex(0);
}

}  // namespace

NewQuestionPanel::NewQuestionPanel(ClientContext& ctx, QWidget* parent)
    : QGroupBox(QStringLiteral("New question"), parent), ctx_(ctx) {
    setObjectName(QStringLiteral("frnieuw"));
    setMinimumSize(twips(kFrameWidth), twips(kFrameHeight));

    cat = named(new QComboBox(this), "cat");
    cat->setPlaceholderText(QStringLiteral("Kies een categorie"));
    cat->setGeometry(twipsRect(120, 300, 2400, 330));
    // QComboBox has no double-click signal, so eventFilter picks the event up.
    cat->installEventFilter(this);
    // The activated signal comes only from the member's own choice, not from setCurrentIndex;
    // getbranche therefore calls cat_Click itself.
    connect(cat, &QComboBox::activated, this, [this] { cat_Click(); });

    subc = named(new QComboBox(this), "subc");
    subc->setGeometry(twipsRect(2640, 300, 2400, 330));

    llab7 = new QLabel(QStringLiteral("Question"), this);
    llab7->setGeometry(twipsRect(120, 720, 2400, 240));
    tvraag = named(new QLineEdit(this), "tvraag");
    tvraag->setGeometry(twipsRect(120, 960, 4920, 330));

    llab8 = new QLabel(QStringLiteral("Details"), this);
    llab8->setGeometry(twipsRect(120, 1380, 2400, 240));
    tdetails = named(new QPlainTextEdit(this), "tdetails");
    tabMovesFocus(tdetails);
    tdetails->setGeometry(twipsRect(120, 1620, 4920, 1170));

    chkplaats = named(new QCheckBox(QStringLiteral("Plaatsfilter"), this), "chkplaats");
    chkplaats->setGeometry(twipsRect(120, 2880, 1800, 300));
    connect(chkplaats, &QCheckBox::toggled, this, [this] { chkplaats_Click(); });
    plaats = named(new QComboBox(this), "plaats");
    plaats->setGeometry(twipsRect(1980, 2865, 3060, 330));
    plaats->hide();
    fitPlaceFilter();

    chkvac = named(new QCheckBox(QStringLiteral("vakature"), this), "chkvac");
    chkvac->setGeometry(twipsRect(120, 3240, 1800, 300));

    csend = named(new QPushButton(QStringLiteral("&Verzend"), this), "csend");
    csend->setGeometry(twipsRect(2640, 3600, 1200, 375));
    connect(csend, &QPushButton::clicked, this, [this] { csend_Click(); });
    ccancel = named(new QPushButton(QStringLiteral("&Annuleer"), this), "ccancel");
    ccancel->setGeometry(twipsRect(3900, 3600, 1140, 375));
    connect(ccancel, &QPushButton::clicked, this, [this] { ccancel_Click(); });

    captions_.add(this, 37).add(llab7, 95).add(llab8, 96).add(chkplaats, 74).add(chkvac, 199);
    captions_.add(csend, 39).add(ccancel, 38);

    // The lists start-up fetched before the panel was made.
    if (!ctx_.state.catalogue.CategoryNames.empty()) showCategories();
    if (!ctx_.state.catalogue.SubcategoryNames.empty()) {
        showSubcategories();
        tickPlaceFilter();
    }
    hide();
}

bool NewQuestionPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == cat && event->type() == QEvent::MouseButtonDblClick) cat_DblClick();
    // The event is passed on, so the combo box still handles the double click in its own way.
    return QGroupBox::eventFilter(watched, event);
}

// Returns false on an answer that is not whole and leaves the catalogue as it was, so a failed
// fetch does not empty the list.
bool fetchCategories(ClientContext& ctx) {
    ClientState& s = ctx.state;
    prepare(s, requests::categories(s.language.LanguageNumber));
    ctx.fetcher.geturl(s, kMainWindowFetch);
    if (!s.request.ResponseText.whole()) return false;
    const std::vector<CategoryEntry> entries = readCategoryAnswer(s.request.ResponseText.text());
    // The prompt takes index 0, so answer entry k is stored at k + 1 in both names and codes, and
    // the combo box index can be used directly for either.
    s.catalogue.CategoryNames.assign(1, s.language.TextTable[70]);
    for (std::size_t k = 0; k < entries.size(); ++k) {
        s.catalogue.CategoryNames.push_back(entries[k].name);
        s.catalogue.CategoryCodes[k + 1] = entries[k].code;
    }
    return true;
}

bool fetchSubcategories(ClientContext& ctx, int category) {
    ClientState& s = ctx.state;
    const std::string& entry = codeOf(s.catalogue.CategoryCodes, category);
    // The name starts after the first four characters: "U00 Work" gives "Work", and an entry of
    // four characters or fewer gives an empty name.
    const std::string categoryName = entry.size() > 4 ? entry.substr(4) : std::string();
    // Only the first character of the category's code goes into the request; for the prompt,
    // category 0, it is empty.
    prepare(s, requests::subcategories(firstChars(entry, 1), s.language.LanguageNumber));
    ctx.fetcher.geturl(s, kMainWindowFetch);
    if (!s.request.ResponseText.whole()) return false;
    const std::vector<SubcategoryEntry> entries =
        readSubcategoryAnswer(s.request.ResponseText.text(), categoryName);
    s.catalogue.SubcategoryNames.assign(1, s.language.TextTable[71]);
    for (std::size_t k = 0; k < entries.size(); ++k) {
        s.catalogue.SubcategoryNames.push_back(entries[k].item);
        s.catalogue.SubcategoryCodes[k + 1] = entries[k].code;
    }
    return true;
}

void fetchCatalogue(ClientContext& ctx) {
    // Category 0 is the prompt, the entry the panel chooses when it first shows the list.
    // Subcategories are not asked for when the categories failed.
    if (fetchCategories(ctx)) fetchSubcategories(ctx, 0);
}

void NewQuestionPanel::getbranche() {
    if (!fetchCategories(ctx_)) return;
    showCategories();
    // showCategories has just chosen the prompt, so this fetches the subcategories that go with
    // index 0.
    cat_Click();
}

void NewQuestionPanel::cat_Click() {
    subc->show();
    // On failure the subcategories of the previous choice stay listed, and the place filter keeps
    // its tick.
    if (!fetchSubcategories(ctx_, cat->currentIndex())) return;
    showSubcategories();
    tickPlaceFilter();
}

void NewQuestionPanel::showCategories() {
    showEntries(cat, ctx_.state.catalogue.CategoryNames);
}

void NewQuestionPanel::showSubcategories() {
    showEntries(subc, ctx_.state.catalogue.SubcategoryNames);
}

void NewQuestionPanel::tickPlaceFilter() {
    // The test is on the text shown, not on CategoryCodes. A change of the tick emits toggled and
    // so runs chkplaats_Click, which fetches the places; when the tick stays the same, nothing is
    // fetched.
    chkplaats->setChecked(firstChars(toCp1252(cat->currentText()), 3) == "U00");
}

void NewQuestionPanel::cat_DblClick() {
    subc->show();
}

void NewQuestionPanel::chkplaats_Click() {
    if (!chkplaats->isChecked()) {
        plaats->hide();
        return;
    }
    plaats->show();
    // The places are fetched again at each ticking, because they depend on the category chosen at
    // that moment.
    getplaats();
    plaats->setCurrentIndex(0);
}

void NewQuestionPanel::getplaats() {
    ClientState& s = ctx_.state;
    prepare(s, requests::places(firstChars(toCp1252(cat->currentText()), 3)));
    ctx_.fetcher.geturl(s, kMainWindowFetch);
    // The list is cleared only after this test, so a failed fetch leaves the earlier places in it.
    if (!s.request.ResponseText.whole()) return;
    const std::vector<std::string> places = readPlaceAnswer(s.request.ResponseText.text());
    const QSignalBlocker blocker(plaats);
    plaats->clear();
    plaats->addItem(fromCp1252(s.language.TextTable[73]));
    for (const std::string& place : places) plaats->addItem(fromCp1252(place));
}

// Empties only the two text fields; the category, subcategory and tick boxes keep what was chosen
// last time.
void NewQuestionPanel::showNewQuestion() {
    show();
    raise();  // over the question list
    tvraag->clear();
    tdetails->clear();
    // Typing goes to the question at once; the category is a Tab away.
    tvraag->setFocus();
}

void NewQuestionPanel::csend_Click() {
    ClientState& s = ctx_.state;
    const std::string details =
        typedText(tdetails->toPlainText()) +
        optionMarks(s.language.LanguageNumber, chkplaats->isChecked(), plaats->currentIndex(),
                    toCp1252(plaats->currentText()), chkvac->isChecked());
    const std::string question = toCp1252(tvraag->text());
    prepare(s, requests::newQuestion(
                   s.settings.SettingsValues[settings::kIdentificationItem], question, details,
                   firstChars(codeOf(s.catalogue.CategoryCodes, cat->currentIndex()), 3),
                   firstChars(codeOf(s.catalogue.SubcategoryCodes, subc->currentIndex()), 3)));
    // Must be taken before getvraag reads the list again. The member may already have a question
    // with the same text, and only a number missing from this list shows that a new one arrived.
    const std::vector<std::string> before =
        questionNumbersWithText(s.questions.QuestionStore, s.questions.QuestionTotal, question);
    ctx_.fetcher.geturl(s, kMainWindowFetch);
    // Kept in a variable before getvraag runs, since ResponseText belongs to the shared request
    // and a later fetch would replace it.
    const bool confirmed = s.request.ResponseText.whole();
    if (ctx_.main) ctx_.main->getvraag();
    // Without the service's word the list read again tells whether the question is there;
    // until it does, the panel keeps what the member typed and chose.
    const Arrival arrival =
        confirmed ? Arrival::Confirmed
                  : checkedArrival(!s.questions.QuestionAnswerCut,
                                   newQuestionListed(s.questions.QuestionStore,
                                                     s.questions.QuestionTotal, question, before));
    if (stored(arrival)) hide();
    tellArrival(ctx_, arrival);
}

void NewQuestionPanel::ccancel_Click() {
    hide();
}

void NewQuestionPanel::applySendRule() {
    const int category = cat->currentIndex();
    // Counterpart of cat_Click, which shows the subcategories whichever entry was chosen; on the
    // prompt they are hidden again here.
    if (category == 0) subc->hide();
    csend->setEnabled(sendAllowed(category, subc->currentIndex(), tvraag->text().isEmpty()));
}

void NewQuestionPanel::applyCaptions(const TextTable& texts) {
    if (!texts.captionsEnabled()) return;
    captions_.apply(texts);
    // The new caption may need another width, so the fitting has to follow the change of texts.
    fitPlaceFilter();
}

void NewQuestionPanel::fitPlaceFilter() {
    // The place filter's tick box takes the room its caption needs; the place list beside it
    // keeps its right edge and gives up the rest.
    const QRect box = twipsRect(120, 2880, 1800, 300);
    // In twips the box ends at 1920 and a gap of 60 leads to the list at 1980, which ends at 5040.
    // A caption needing 2400 moves the list's left edge to 2580 and leaves it 2460 wide.
    const QRect list = twipsRect(1980, 2865, 3060, 330);
    const int need = chkplaats->sizeHint().width();
    const int width = std::max(box.width(), need);
    chkplaats->setGeometry(box.x(), box.y(), width, box.height());
    const int left = std::max(list.x(), box.x() + width + twips(60));
    // QRect::right() is the last column inside the rectangle, one less than left plus width, hence
    // the + 1. Starting from the fixed rectangles rather than the current geometry lets the list
    // grow back when a shorter caption follows.
    plaats->setGeometry(left, list.y(), list.right() + 1 - left, list.height());
}

}  // namespace qova
