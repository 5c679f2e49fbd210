-- The companies (schemas) the management database knows.
CREATE TABLE schema_name (
    schema_name        varchar(50) PRIMARY KEY,
    firma              varchar(50) NOT NULL,
    sediu              varchar(50),
    holding_name       varchar(50),
    grup               varchar(50),
    da_nu_multi_firma  boolean NOT NULL DEFAULT false,
    discontinued       boolean NOT NULL DEFAULT false,
    ip_adr             text,
    ip_adr_interna     text
);
