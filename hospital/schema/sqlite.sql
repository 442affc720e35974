-- The hospital tables the program reads, as the SQLite test and demo file holds them. SQLite has
-- no schemas: the department-of-ward statement carries its own SQLite text that names
-- dept_vs_ward without COMM. Dates are stored as text 'YYYY-MM-DD HH:MM:SS' in TIMESTAMP
-- columns, which the ODBC driver hands over as timestamps. MONTHS_BETWEEN is an expression
-- (views/months_between.h), since an ODBC client cannot add functions to SQLite.

CREATE TABLE bed_rec (
    ward_code  varchar(8)    NOT NULL,
    bed_no     numeric(4, 0) NOT NULL,
    dept_code  varchar(8),
    bed_class  varchar(2),
    PRIMARY KEY (ward_code, bed_no)
);

CREATE TABLE pats_in_hospital (
    patient_id           varchar(10)   NOT NULL PRIMARY KEY,
    visit_id             numeric(4, 0) NOT NULL,
    ward_code            varchar(8),
    bed_no               numeric(4, 0),
    admission_date_time  timestamp,
    adm_ward_date_time   timestamp,
    doctor_in_charge     varchar(8),
    patient_condition    varchar(1),
    nursing_class        varchar(1),
    diagnosis            varchar(80),
    prepayments          numeric(10, 2),
    total_charges        numeric(10, 2),
    total_costs          numeric(10, 2)
);
CREATE INDEX pats_in_hospital_bed ON pats_in_hospital (ward_code, bed_no);

CREATE TABLE pat_master_index (
    patient_id         varchar(10) NOT NULL PRIMARY KEY,
    name               varchar(8),
    sex                varchar(4),
    date_of_birth      timestamp,
    inp_no             varchar(6),
    charge_type        varchar(8),
    mailing_address    varchar(40),
    next_of_kin        varchar(8),
    unit_in_contract   varchar(11),
    identity           varchar(10),
    phone_number_home  varchar(16)
);

CREATE TABLE dept_dict (
    dept_code  varchar(8) NOT NULL PRIMARY KEY,
    dept_name  varchar(20)
);

CREATE TABLE dept_vs_ward (
    dept_code  varchar(8) NOT NULL,
    ward_code  varchar(8) NOT NULL,
    PRIMARY KEY (dept_code, ward_code)
);

CREATE TABLE mr_index (
    patient_id   varchar(10)   NOT NULL,
    visit_id     numeric(4, 0) NOT NULL,
    access_path  varchar(40),
    mr_status    varchar(1),
    PRIMARY KEY (patient_id, visit_id)
);

CREATE TABLE mr_file_index (
    patient_id        varchar(10)   NOT NULL,
    visit_id          numeric(4, 0) NOT NULL,
    file_no           numeric(4, 0) NOT NULL,
    topic             varchar(40),
    file_name         varchar(16),
    creator_id        varchar(16),
    create_date_time  timestamp,
    PRIMARY KEY (patient_id, visit_id, file_no)
);

CREATE TABLE users (
    db_user    varchar(16) NOT NULL PRIMARY KEY,
    user_name  varchar(8),
    user_id    varchar(10),
    user_dept  varchar(8)
);

CREATE TABLE mr_work_path (
    mr_path       varchar(40),
    templet_path  varchar(40),
    file_user     varchar(16),
    file_pwd      varchar(16),
    ip_addr       varchar(64)
);

CREATE TABLE hospital_config (
    hospital  varchar(40)
);
