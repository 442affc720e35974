// quorlin-demo-documents: writes a record document for every row of mr_file_index whose visit
// has its mr_index row, and stores each on the record file server under the name the program
// will ask for (f_get_remote_file_name), through the library's put_file: the server alone decides
// where the names land on its disk.
//   quorlin-demo-documents CONNECT_STRING SERVER_ADDR WORK_FOLDER
// CONNECT_STRING is an ODBC connection string (DRIVER=SQLite3;Database=…). WORK_FOLDER holds
// the document being sent. Prints how many were stored; exits non-zero when one was refused.
#include "globals/mr.h"
#include "platform/core/gbk.h"
#include "record_document.h"
#include "platform/core/whole_number.h"
#include "recordpath/carried_patient_id.h"
#include "recordpath/f_get_remote_file_name.h"
#include "transfer/vantor.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <cstdio>
#include <string>

namespace {

QString text_of(const QVariant& v)
{
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return v.toString().trimmed();
}

// Every document with the facts it shows; one row per document.
constexpr const char* documents_query =
    "SELECT f.patient_id, f.visit_id, f.file_no, f.topic, p.name, p.sex, h.diagnosis, u.user_name,"
    "       f.create_date_time, d.dept_name"
    "  FROM mr_file_index f"
    "  JOIN mr_index i ON i.patient_id = f.patient_id AND i.visit_id = f.visit_id"
    "  LEFT JOIN pat_master_index p ON p.patient_id = f.patient_id"
    "  LEFT JOIN pats_in_hospital h ON h.patient_id = f.patient_id AND h.visit_id = f.visit_id"
    "  LEFT JOIN bed_rec b ON b.ward_code = h.ward_code AND b.bed_no = h.bed_no"
    "  LEFT JOIN dept_dict d ON d.dept_code = b.dept_code"
    "  LEFT JOIN users u ON u.db_user = f.creator_id"
    " ORDER BY f.patient_id, f.visit_id, f.file_no";

bool write_file(const QString& path, const std::string& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(bytes.data(), static_cast<qint64>(bytes.size())) == static_cast<qint64>(bytes.size());
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::fputs("usage: quorlin-demo-documents CONNECT_STRING SERVER_ADDR WORK_FOLDER\n", stderr);
        return 2;
    }
    const std::string server = argv[2];
    const QString document = QDir(QString::fromLocal8Bit(argv[3])).filePath(QStringLiteral("document.rtf"));

    sqlca.DBMS = "odbc";
    sqlca.DBParm = "ConnectString='" + std::string(argv[1]) + "'";
    sqlca.connect();
    if (sqlca.SQLCode != 0) {
        std::fprintf(stderr, "quorlin-demo-documents: cannot connect: %s\n",
                     platform::to_qstring(sqlca.SQLErrText).toLocal8Bit().constData());
        return 1;
    }

    QString hospital;
    {
        QSqlQuery q(sqlca.database());
        if (q.exec(QStringLiteral("SELECT hospital FROM hospital_config")) && q.next())
            hospital = text_of(q.value(0));
    }

    int stored = 0, refused = 0;
    {
        QSqlQuery q(sqlca.database());
        q.setForwardOnly(true);
        if (!q.exec(QString::fromLatin1(documents_query))) {
            std::fprintf(stderr, "quorlin-demo-documents: %s\n", q.lastError().text().toLocal8Bit().constData());
            return 1;
        }
        while (q.next()) {
            documents::RecordFacts f;
            f.hospital = hospital;
            f.patient_id = text_of(q.value(0));
            f.visit_id = q.value(1).toInt();
            f.file_no = q.value(2).toInt();
            f.topic = text_of(q.value(3));
            f.name = text_of(q.value(4));
            f.sex = text_of(q.value(5));
            f.diagnosis = text_of(q.value(6));
            f.doctor = text_of(q.value(7));
            f.written = text_of(q.value(8));
            f.department = text_of(q.value(9));

            // Filed under the keys the program will read them by, or not at all.
            const std::optional<platform::Text> patient_id = recordpath::carried_patient_id(f.patient_id);
            const auto visit_id = platform::whole_number<short>(static_cast<double>(f.visit_id));
            const auto file_no = platform::whole_number<short>(static_cast<double>(f.file_no));
            if (!patient_id || !visit_id || !file_no) {
                ++refused;
                continue;
            }
            const platform::Text remote = f_get_remote_file_name(*patient_id, *visit_id, *file_no);
            if (remote.is_null() || remote.is_empty() || !write_file(document, documents::record_document_rtf(f))) {
                ++refused;
                continue;
            }
            const int result = put_file(server.c_str(), document.toLocal8Bit().constData(), remote.c_str(), 1);
            if (result == VANTOR_OK) {
                ++stored;
            } else {
                ++refused;
                std::fprintf(stderr, "quorlin-demo-documents: %s: put_file %d\n",
                             platform::to_qstring(remote).toLocal8Bit().constData(), result);
            }
        }
    }
    // Closed here, as the program closes it at its end: the connection's prepared statements
    // go with it, which a driver may insist on before it lets a connection end.
    sqlca.disconnect();
    QFile::remove(document);
    std::printf("%d documents stored on %s%s\n", stored, server.c_str(),
                refused ? (", " + std::to_string(refused) + " refused").c_str() : "");
    return refused == 0 ? 0 : 1;
}
