#pragma once
// The program's working window, "病历阅读": the department's patient list (left), the selected
// patient's details (top), the documents of the patient's current visit (right), the buttons
// "病人列表", "阅读病历", "关闭" and the status line of the last read.
//
// Each handler is a public method of its own, run by its control's event and callable as the
// event would run it (the menu runs cb_1_clicked, a double-click cb_read_clicked).

#include "browser/mr_view_copies.h"
#include "browser/read_words.h"
#include "platform/core/text.h"
#include "platform/core/transaction.h"
#include "platform/widgets/page_source.h"
#include "platform/widgets/word_processor.h"

#include <QMainWindow>
#include <QRect>
#include <memory>
#include <optional>
#include <vector>

class QGroupBox;
class QLabel;
class QPushButton;
class ReadSession;
class WindowLock;
class access_trail;
class m_main;
class patient_search;
struct patient_keys;

namespace platform {
class LogSink;
class PageView;
class Pinyin;
class SplitHandle;
namespace dataview {
class Control;
}
}  // namespace platform

class w_quorlin : public QMainWindow {
    Q_OBJECT
public:
    explicit w_quorlin(QWidget* parent = nullptr);
    ~w_quorlin() override;

    // The opening sequence: centred on the screen, the patient list filled, its last row and
    // then row 1 made current. Stops before the fill when the screen cannot be asked.
    void open_event();

    // "病人列表": fills the patient list and narrows it to the department of the workstation's
    // ward (section "dept", key "wardcode" of gs_ini_file; "0000" keeps every department).
    // Afterwards details and record list show the patient of the row then current.
    void cb_retrieve_clicked();
    // Another patient row is current: the record list and the details follow it.
    void dw_patinward_rowfocuschanged(long currentrow);
    // The record list is filled: its last document becomes current.
    void dw_mr_list_retrieveend(long rowcount);
    // Another document is current: its name on the record file server in gs_remote_file, st_path.
    void dw_mr_list_rowfocuschanged(long currentrow);
    // "阅读病历" (or a double-click anywhere on the record list): fetches the current document
    // into the local file and opens it in the word processor. The fetch runs while the window
    // stays alive: the lists and the buttons that would change what is read take no input
    // until it ends, "取消" (or Esc) abandons it, the status line shows how far it has got.
    void cb_read_clicked();
    // "取消": the read under way is abandoned; its document is never shown.
    void cb_cancel_clicked();
    // A read is under way (from the click until the fetch has returned or was abandoned).
    bool reading() const;
    // "关闭" (and "退出" of the menu): closes the window.
    void cb_1_clicked();

    // For a busy ward (w_quorlin_ward.cpp): typing in the patient list finds a bed by its number
    // or the patient's pinyin; Enter on the record list reads, F5 refills the patient list; the
    // idle lock (quorlin.ini [security] idlelock, minutes; off without it); every read leaves a
    // line in the access trail (the system log unless another sink is given).
    void set_access_trail(std::unique_ptr<platform::LogSink> sink);
    bool idle_lock_on() const;
    // Hides every patient's data behind the lock panel; not while a document is being read.
    void lock();
    bool locked() const;
    patient_search& type_to_find() { return *patient_search_; }

    // The window's size as designed, the least it can be made (w_quorlin_layout.cpp).
    static QSize design_size();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The place the user leaves the window at is where it opens next time.
    void closeEvent(QCloseEvent* event) override;

private:
    static constexpr int width_units = 2953;
    // The window's key in the user's own settings (its place, its splitter).
    static constexpr const char* settings_key = "w_quorlin";
    static constexpr int height_units = 1920;

    // How a control follows the window beyond its design size: it moves right by a share of
    // the extra width and down by the extra height, or not, and grows likewise.
    struct growth {
        enum class share { none, patients, records, half, all };
        share move_x = share::none;
        bool move_down = false;
        share widen = share::none;
        bool heighten = false;
    };
    struct placed_control {
        QWidget* widget;
        QRect designed;
        growth rule;
    };
    static int part(growth::share share, QSize extra);
    void grows(QWidget* control, growth rule);
    void make_growth();
    void follow_window_size();
    // The splitter between the lists and the pane: the user's choice, kept for the next run.
    void make_split();
    void drag_split(int x);
    std::vector<placed_control> placed_;
    bool placed_by_opening_ = false;  // only the opened window's place is remembered

    void make_ward_helpers();
    void make_controls();
    void fill_patient_list();
    void show_current_patient();
    void fill_record_list(const platform::Text& patient_id, const platform::SqlArg& visit_id);
    void forget_current_document(no_document why = no_document::none_chosen);
    void show_no_documents(no_document why);
    void show_no_patient();
    void keep_details_to_patient(const patient_keys& keys, const platform::Text& ward_code);
    void make_read_controls();
    void read_returned(short code, std::shared_ptr<mr_view_copy> copy);
    void read_cancelled();
    bool report_fetch(const platform::Text& remote_file, short code, const QString& refusal);
    void show_read_meaning(const QString& meaning);
    // The word processor died before it showed the document it was given: not 病历已打开.
    void word_processor_failed();
    // The reading pane (w_quorlin_pane.cpp); none with [reader] pane=0 or without its helper.
    static bool pane_setting();
    void make_pane();
    bool show_in_pane(const platform::Text& file);
    void clear_pane();
    void end_pane();  // the pane emptied and its helper ended (the lock)
    void open_in_word_processor(const platform::Text& file);

    m_main* menu_;
    QGroupBox* gb_3_;
    QGroupBox* gb_1_;
    QGroupBox* gb_2_;
    platform::dataview::Control* dw_patinfo_;
    platform::dataview::Control* dw_patinward_;
    platform::dataview::Control* dw_mr_list_;
    QPushButton* cb_retrieve_;
    QPushButton* cb_read_;
    QPushButton* cb_1_;
    QLabel* st_path_;
    QLabel* st_start_;
    QLabel* st_end_;
    QLabel* st_result_;

    // While a list fills, the row changes the fill itself raises are not acted on: the fill's
    // handler runs the one change that counts once the rows are final.
    bool filling_patients_ = false;
    bool filling_records_ = false;
    // Why "阅读病历" has nothing to read; nullopt while a document is current.
    std::optional<no_document> unreadable_ = no_document::none_chosen;

    std::unique_ptr<platform::Pinyin> pinyin_;
    std::unique_ptr<patient_search> patient_search_;
    std::unique_ptr<access_trail> trail_;
    std::unique_ptr<WindowLock> lock_;

    // The local copy of every read (removes what an earlier run left behind when the window is made),
    // and the program's own word processor that shows them. Declared in this order, so that the
    // documents are closed before their copies are removed.
    mr_view_copies copies_;
    platform::WordProcessorInstance word_processor_;

    // The read under way (w_quorlin_reading.cpp), with its "取消" and its progress and outcome in
    // words in st_read.
    QPushButton* cb_cancel_;
    QLabel* st_read_;
    std::unique_ptr<ReadSession> read_;
    // st_end and st_result as the last read left them, put back when a read goes no further
    // than the library's binding.
    QString end_before_read_;
    QString result_before_read_;

    // The reading pane right of the lists, its helper, and the read it shows (0: none).
    static constexpr int pane_units = 2200;
    std::unique_ptr<platform::PageSource> pages_;
    platform::PageView* pane_ = nullptr;
    QPushButton* cb_word_ = nullptr;
    // The width the user gave the lists beyond their own with the splitter, as far as it fits.
    platform::SplitHandle* split_ = nullptr;
    int lists_extra_ = 0;
    unsigned reads_ = 0;
    unsigned pane_read_ = 0;
    platform::Text pane_file_;
    bool pane_reported_ = false;
};
