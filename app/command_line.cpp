/*
 * Answers a help or version question from the command line, or refuses a bad option, before the
 * application object exists. One table drives it all: the usage line, the help text, the public
 * list and the parser's options are built by walking it. answer_command_line() parses the
 * arguments, then either prints and returns an exit status or returns nothing so that start-up
 * goes on.
 */
#include "app/command_line.h"

#include "platform/core/profile.h"

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <array>
#include <string>
#include <vector>

namespace {

enum class question { help, version };

struct option_entry {
    command_line_option option;
    question asks;
};

// Order matters twice: it is the order of the usage text, and the first entry found set is the one
// answered. An entry with a new question needs its own case in answer_command_line().
constexpr std::array<option_entry, 2> table{{
    {{"h", "help", "show this text"}, question::help},
    {{nullptr, "version", "show the version"}, question::version},
}};

std::string about()
{
    std::string text =
        "Reads patients' medical record documents: log in with the hospital database account, pick\n"
        "a bed of the ward, read a document of the current visit in the word processor.\n"
        "The settings come from quorlin.ini, looked for in the folder the program is started in, then\n"
        "in the folders of PATH, then ";
#ifdef _WIN32
    text += "in the program's own folder.\n";
#else
    text += "in ~/.config/quorlin, then in " + platform::system_profile_folder().string() +
            "\n"
            "(an example to copy: /usr/share/doc/quorlin/examples/quorlin.ini). A file, or a folder of\n"
            "PATH, that another user or a group may change is passed over. The file is read as UTF-8\n"
            "when it is valid UTF-8, else as GBK.\n";
#endif
    return text;
}

std::string spelling(const command_line_option& o)
{
    // Four spaces are as wide as "-h, ", so the long names line up in the help.
    std::string s = o.short_name ? std::string("-") + o.short_name + ", " : std::string("    ");
    return s + "--" + o.long_name;
}

std::string usage_line()
{
    std::string line = "usage: quorlin [";
    for (std::size_t i = 0; i < table.size(); ++i) {
        const command_line_option& o = table[i].option;
        if (i > 0)
            line += " | ";
        if (o.short_name)
            line += std::string("-") + o.short_name + " | ";
        line += std::string("--") + o.long_name;
    }
    return line + "]\n";
}

std::string help_text()
{
    std::string text = usage_line() + about();
    for (const option_entry& e : table) {
        std::string name = "  " + spelling(e.option);
        // Pads to 20 characters: the --help entry has 12 so far, the --version entry 15. A name
        // longer than 20 would be cut.
        name.resize(20, ' ');
        text += name + e.option.description + "\n";
    }
    return text;
}

// The argument as typed that named the unknown option, so the refusal quotes the user.
QString typed(const QStringList& arguments, const QString& name)
{
    for (const QString& a : arguments) {
        if (!a.startsWith(QLatin1Char('-')))
            continue;
        QString bare = a;
        while (bare.startsWith(QLatin1Char('-')))
            bare.remove(0, 1);
        // Both -style and --style=x reduce to style, the bare name the parser reports.
        if (bare.section(QLatin1Char('='), 0, 0) == name)
            return a;
    }
    return QStringLiteral("--") + name;
}

int refuse(std::FILE* err, const QString& why)
{
    std::fputs(("quorlin: " + why.toLocal8Bit().toStdString() + "\n" + usage_line()).c_str(), err);
    return 2;
}

}  // namespace

std::span<const command_line_option> command_line_options()
{
    // Static, because the returned span only points into the array; it is built once, on the first
    // call.
    static const auto options = [] {
        std::array<command_line_option, table.size()> o{};
        for (std::size_t i = 0; i < table.size(); ++i)
            o[i] = table[i].option;
        return o;
    }();
    return options;
}

std::optional<int> answer_command_line(int argc, char** argv, std::FILE* out, std::FILE* err)
{
    QStringList arguments;
    for (int i = 0; i < argc && argv[i] != nullptr; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    if (arguments.isEmpty())
        return std::nullopt;

    QCommandLineParser parser;
    // Long names take one dash too (-help), so "-style" is one unknown option, not five letters.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // Filled in step with the table, so declared[i] belongs to table[i] when the answers are
    // looked up.
    std::vector<QCommandLineOption> declared;
    for (const option_entry& e : table) {
        QStringList names;
        if (e.option.short_name)
            names << QString::fromLatin1(e.option.short_name);
        names << QString::fromLatin1(e.option.long_name);
        declared.emplace_back(names, QString::fromLatin1(e.option.description));
        parser.addOption(declared.back());
    }
    // parse() only reports a failure, where process() would print and exit by itself, past err and
    // status 2.
    if (!parser.parse(arguments)) {
        const QStringList unknown = parser.unknownOptionNames();
        if (!unknown.isEmpty())
            return refuse(err, QStringLiteral("unknown option ") + typed(arguments, unknown.front()));
        // Reached for errors other than an unknown name, such as the value in --help=x.
        return refuse(err, parser.errorText());
    }
    // "--version --help" prints the help, since the table's order decides and not the typed one.
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (!parser.isSet(declared[i]))
            continue;
        switch (table[i].asks) {
        case question::help:
            std::fputs(help_text().c_str(), out);
            return 0;
        case question::version:
            std::fputs("quorlin " QUORLIN_VERSION "\n", out);
            return 0;
        }
    }
    return std::nullopt;
}
