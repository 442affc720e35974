-- The hospital tables the program reads, as a PostgreSQL test database holds them. Text lengths
-- follow the views' char(n); the columns no view fixes are plain varchar. Nothing here is written
-- by the program: the login roles get SELECT only (see grants at the end of the loader).

CREATE SCHEMA comm;

CREATE TABLE bed_rec (
    ward_code  varchar(8)    NOT NULL,
    bed_no     numeric(4, 0) NOT NULL,
    dept_code  varchar(8),
    bed_class  varchar(2),
    PRIMARY KEY (ward_code, bed_no)
);

CREATE TABLE pats_in_hospital (
    patient_id           varchar(10)   NOT NULL,
    visit_id             numeric(4, 0) NOT NULL,
    ward_code            varchar(8),
    bed_no               numeric(4, 0),
    admission_date_time  timestamp(0),
    adm_ward_date_time   timestamp(0),
    doctor_in_charge     varchar(8),
    patient_condition    varchar(1),
    nursing_class        varchar(1),
    diagnosis            varchar(80),
    prepayments          numeric(10, 2),
    total_charges        numeric(10, 2),
    total_costs          numeric(10, 2),
    PRIMARY KEY (patient_id)
);
CREATE INDEX pats_in_hospital_bed ON pats_in_hospital (ward_code, bed_no);

CREATE TABLE pat_master_index (
    patient_id         varchar(10) NOT NULL PRIMARY KEY,
    name               varchar(8),
    sex                varchar(4),
    date_of_birth      timestamp(0),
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

-- Reached as COMM.DEPT_VS_WARD and, through the view below (the synonym), as dept_vs_ward.
CREATE TABLE comm.dept_vs_ward (
    dept_code  varchar(8) NOT NULL,
    ward_code  varchar(8) NOT NULL,
    PRIMARY KEY (dept_code, ward_code)
);
CREATE VIEW dept_vs_ward AS SELECT dept_code, ward_code FROM comm.dept_vs_ward;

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
    create_date_time  timestamp(0),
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

-- Oracle's MONTHS_BETWEEN(d1, d2): whole months when the days of month match or both are the
-- last days of their months; otherwise the day and time difference counts in 31-day months.
-- Negative when d1 is earlier. Call it with timestamp arguments (LOCALTIMESTAMP for SYSDATE).
CREATE FUNCTION months_between(d1 timestamp, d2 timestamp) RETURNS numeric
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$
    SELECT (extract(year FROM d1) - extract(year FROM d2)) * 12
           + extract(month FROM d1) - extract(month FROM d2)
           + CASE
                 WHEN extract(day FROM d1) = extract(day FROM d2)
                      OR (d1::date = (date_trunc('month', d1) + interval '1 month - 1 day')::date
                          AND d2::date = (date_trunc('month', d2) + interval '1 month - 1 day')::date)
                 THEN 0
                 ELSE (extract(day FROM d1) - extract(day FROM d2)
                       + (extract(epoch FROM d1::time) - extract(epoch FROM d2::time)) / 86400) / 31
             END
$$;
