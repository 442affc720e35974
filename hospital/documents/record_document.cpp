/*
 * Builds a complete RTF file in memory from one set of record facts. Fixed markup is appended raw,
 * while each text first passes through rtf_text, so nothing in a name or diagnosis can act as
 * markup. The page runs from hospital and title through two lines of patient data and a body
 * chosen by topic to the signature. Neither the clock nor any stored state is read, so equal facts
 * give equal bytes.
 */
#include "record_document.h"

#include "rtf.h"

namespace documents {

namespace {

// Blank covers whitespace too: "  " gives the dash, and " 李明 " comes back without its spaces.
QString or_dash(const QString& s)
{
    return s.trimmed().isEmpty() ? QStringLiteral("—") : s.trimmed();
}

// The body of a document of this topic, in the words a ward doctor would write.
QString body(const RecordFacts& f)
{
    const QString who = or_dash(f.name);
    const QString diagnosis = or_dash(f.diagnosis);
    const QString t = f.topic.trimmed();
    // The match is exact once outer spaces are gone. Here %1 is the diagnosis and %2 the patient,
    // the reverse of the next template, so the argument order must follow each text. Passing both
    // in one arg call fills them in a single pass, so a percent sign in a name is not taken for a
    // marker.
    if (t == QStringLiteral("入院记录"))
        return QStringLiteral("主诉：因“%1”相关症状入院。\n"
                              "现病史：患者%2近期症状加重，门诊以“%1”收入我科。\n"
                              "既往史：否认肝炎、结核等传染病史，否认药物过敏史。\n"
                              "体格检查：神志清楚，生命体征平稳，心肺听诊未见明显异常。\n"
                              "初步诊断：%1。")
            .arg(diagnosis, who);
    if (t == QStringLiteral("首次病程记录"))
        return QStringLiteral("病例特点：患者%1，以“%2”入院。\n"
                              "诊断依据：病史、体征及辅助检查支持%2。\n"
                              "诊疗计划：完善相关检查，对症支持治疗，密切观察病情变化。")
            .arg(who, diagnosis);
    if (t == QStringLiteral("病程记录"))
        return QStringLiteral("今日查房：患者%1一般情况可，饮食睡眠可，二便正常。\n"
                              "查体：生命体征平稳，未见新发阳性体征。\n"
                              "处理：继续目前治疗方案，复查血常规。")
            .arg(who);
    if (t == QStringLiteral("手术记录"))
        return QStringLiteral("术前诊断：%1。\n"
                              "手术经过：麻醉成功后常规消毒铺巾，手术顺利，术中出血少量。\n"
                              "术后处理：安返病房，监测生命体征，预防感染。")
            .arg(diagnosis);
    if (t == QStringLiteral("术前小结"))
        return QStringLiteral("患者%1，诊断%2，术前检查已完善，无手术禁忌。\n"
                              "拟行手术治疗，已向家属交代手术风险并签署知情同意书。")
            .arg(who, diagnosis);
    if (t == QStringLiteral("会诊记录"))
        return QStringLiteral("会诊目的：协助诊治%1。\n"
                              "会诊意见：同意目前诊断，建议完善相关检查后调整治疗方案。")
            .arg(diagnosis);
    if (t == QStringLiteral("出院小结"))
        return QStringLiteral("入院诊断：%1。\n"
                              "诊疗经过：入院后给予规范治疗，病情好转。\n"
                              "出院医嘱：注意休息，按时服药，两周后门诊复查。")
            .arg(diagnosis);
    // Any other topic lands here, as does an empty one, which then shows as a dash.
    return QStringLiteral("患者%1，诊断%2。\n本记录为%3。").arg(who, diagnosis, or_dash(t));
}

}  // namespace

std::string record_document_rtf(const RecordFacts& f)
{
    const QString title = or_dash(f.topic);
    // The integer needs its own arg call, which fills the lowest marker left, %4.
    const QString line1 = QStringLiteral("姓名：%1    性别：%2    病人ID：%3    住院次数：%4")
                              .arg(or_dash(f.name), or_dash(f.sex), f.patient_id)
                              .arg(f.visit_id);
    const QString line2 = QStringLiteral("科室：%1    诊断：%2").arg(or_dash(f.department), or_dash(f.diagnosis));
    const QString signature = QStringLiteral("医师签名：%1    %2    文件号：%3")
                                  .arg(or_dash(f.doctor), or_dash(f.written))
                                  .arg(f.file_no);

    std::string out = "{\\rtf1\\ansi\\ansicpg936\\deff0\n"
                      "{\\fonttbl{\\f0\\fnil\\fcharset134 SimSun;}}\n"
                      "\\paperw11906\\paperh16838\\margl1800\\margr1800\\margt1440\\margb1440\n"
                      "\\uc1\\pard\\qc\\b\\fs36 ";
    out += rtf_text(or_dash(f.hospital));
    out += "\\par\n\\fs32 ";
    out += rtf_text(title);
    // \b0 ends the bold of the heading, and \pard drops its centring before the patient lines.
    out += "\\b0\\par\n\\pard\\sa120\\fs24 ";
    out += rtf_text(line1);
    out += "\\par\n";
    out += rtf_text(line2);
    out += "\\par\n\\par\n";
    out += rtf_text(body(f));
    out += "\\par\n\\par\n\\pard\\qr ";
    out += rtf_text(signature);
    out += "\\par\n}\n";
    return out;
}

}  // namespace documents
