-- The catalogue of printable reports: which reports of the report service
-- belong to a document type (the print dialogs list them by title).
CREATE TABLE IF NOT EXISTS raport_tipizate (
    id                   serial       PRIMARY KEY,
    tipizat              varchar(30)  NOT NULL,
    den_raport           varchar(200) NOT NULL,
    r_java_service       varchar(200),
    da_nu_valuta         boolean      NOT NULL DEFAULT false,
    da_nu_r_java_service boolean      NOT NULL DEFAULT false,
    discontinued         boolean      NOT NULL DEFAULT false
);
CREATE INDEX IF NOT EXISTS raport_tipizate_tipizat ON raport_tipizate (tipizat);
