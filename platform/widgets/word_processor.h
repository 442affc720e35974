#pragma once
// The word processor that shows a fetched document: on Windows Word through automation, elsewhere
// LibreOffice (`soffice` found on PATH).
//
// The program's documents are kept apart from the user's own word processor in an instance of
// its own (WordProcessorInstance, one for the program's run): LibreOffice started with a user
// profile of its own (its single-instance channel, its windows and its recent documents are the
// program's alone), in a session of its own; Word: the applications the program started. Ending
// the instance closes every document window the program opened (the idle lock, the end of the
// run); an instance left running by a run that was killed is ended when the next one is made.
//
// One connection per read: connect(), set_visible(), open(), release() (the destructor releases).

#include "platform/core/text.h"

#include <QObject>
#include <QString>
#include <memory>

namespace platform {

class WordProcessorInstance : public QObject {
    Q_OBJECT
public:
    // `profile_folder`: where LibreOffice keeps the instance's profile, a folder of the run's own
    // (made at the first start; "": no word processor can be started). Unused on Windows.
    explicit WordProcessorInstance(const QString& profile_folder);
    ~WordProcessorInstance() override;  // closes the documents
    WordProcessorInstance(const WordProcessorInstance&) = delete;
    WordProcessorInstance& operator=(const WordProcessorInstance&) = delete;

    // Ends every instance of the profile in `profile_folder`, as a run that was killed left them.
    static void end_left_behind(const QString& profile_folder);

    // Whether the program's word processor is still there (with its documents).
    bool running() const;
    // Why the last start was refused (a profile folder that is a link, a pipe at its settings),
    // naming it; empty otherwise.
    const QString& refusal() const;
    // Ends the instance and waits (a few seconds at most, then it is killed) until it is gone:
    // no window of it can show a document afterwards. The next open() starts a new one.
    void close_documents();

signals:
    // The instance ended by itself (the user closed it): none of its windows shows a document.
    void documents_closed();
    // A document handed over has not come on the screen: the word processor was killed, stopped
    // or failed before it could show it.
    void open_failed();

private:
    friend class WordProcessor;
    struct State;
    std::unique_ptr<State> state_;
};

class WordProcessor {
public:
    explicit WordProcessor(WordProcessorInstance& instance);
    ~WordProcessor();
    WordProcessor(const WordProcessor&) = delete;
    WordProcessor& operator=(const WordProcessor&) = delete;

    // 0 or more when connected, negative when no word processor can be reached.
    long connect();
    void set_visible(bool visible);
    // Opens a local file (in the file system's own encoding); `confirm_conversions` false: no
    // question about the file's format. `title`, when given, is the document's title in the
    // word processor's title bar (LibreOffice; Word keeps its own). false when the word processor
    // could not be started.
    bool open(const Text& file, bool confirm_conversions, const QString& title = QString());
    // Leaves the document with the user (in the program's instance).
    void release();

private:
    WordProcessorInstance& owner_;
    struct Connection;
    std::unique_ptr<Connection> connection_;
};

}  // namespace platform
