#pragma once

#include <QGroupBox>
#include "client/core/ui/captions.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace qova {

struct ClientContext;
class TextTable;

// The catalogue's fetches, which need no panel: the category list into the state's
// catalogue (CategoryNames and CategoryCodes), and the subcategories of category entry
// `category` (SubcategoryNames and SubcategoryCodes). False when the answer came incomplete:
// part of the catalogue would replace the whole one, so the lists stay as they are.
bool fetchCategories(ClientContext& ctx);
bool fetchSubcategories(ClientContext& ctx, int category);

// getbranche without the panel: the category list, then its prompt's subcategories.
void fetchCatalogue(ClientContext& ctx);

// The new-question frame `frnieuw` of the main window: category and subcategory from the
// server's catalogue, the question and its details, the place filter and the vacancy mark.
// Hidden until the question list's `cnieuw` opens it.
class NewQuestionPanel : public QGroupBox {
    Q_OBJECT

  public:
    NewQuestionPanel(ClientContext& ctx, QWidget* parent = nullptr);

    // Procedures.
    void getbranche();  // fills `cat` from the category list and chooses its prompt
    void getplaats();   // fills `plaats` with the places of the category shown in `cat`

    // What `cnieuw` does: shows the frame with an empty question and details.
    void showNewQuestion();

    // The main window's once-a-second rule: Send only with a category, a subcategory and a
    // question; the subcategory list hidden while the category prompt is chosen.
    void applySendRule();

    // Captions from the language texts (only when a language section was loaded).
    void applyCaptions(const TextTable& texts);

    // Event handlers.
    void cat_Click();  // an entry of `cat` was chosen: load its subcategories
    void cat_DblClick();
    void chkplaats_Click();
    void csend_Click();
    void ccancel_Click();

    // Controls.
    QComboBox* cat = nullptr;
    QComboBox* subc = nullptr;
    QLabel* llab7 = nullptr;  // "Question"
    QLineEdit* tvraag = nullptr;
    QLabel* llab8 = nullptr;  // "Details"
    QPlainTextEdit* tdetails = nullptr;
    QCheckBox* chkplaats = nullptr;
    QComboBox* plaats = nullptr;
    QCheckBox* chkvac = nullptr;
    QPushButton* csend = nullptr;
    QPushButton* ccancel = nullptr;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void fitPlaceFilter();
    // The lists from the state, each with its prompt chosen; filling them is not a choice.
    void showCategories();
    void showSubcategories();
    // Categories of places ("U00") come with the place filter ticked.
    void tickPlaceFilter();
    ClientContext& ctx_;
    Captions captions_;  // which control shows which language text
};

}  // namespace qova
