#pragma once
// A demo hospital's record document: a short word-processor file (RTF) in Chinese that names the
// hospital, the patient and the document's topic, with a body that fits the topic. The same facts
// give the same bytes.

#include <QString>
#include <string>

namespace documents {

struct RecordFacts {
    QString hospital;      // hospital_config.hospital
    QString department;    // dept_dict.dept_name of the patient's bed
    QString patient_id;
    int visit_id = 0;
    int file_no = 0;
    QString topic;         // mr_file_index.topic, e.g. 入院记录
    QString name;          // pat_master_index.name
    QString sex;
    QString diagnosis;     // pats_in_hospital.diagnosis
    QString doctor;        // users.user_name of the creator
    QString written;       // mr_file_index.create_date_time, 'YYYY-MM-DD HH:MM:SS'
};

std::string record_document_rtf(const RecordFacts& facts);

}  // namespace documents
