-- Users' rights and the lists the users window picks from.

CREATE TABLE drept_op (
    operator       varchar(100) NOT NULL,
    aplicatie      varchar(50)  NOT NULL,
    da_nu_scriere  boolean      NOT NULL DEFAULT false,
    PRIMARY KEY (operator, aplicatie)
);

CREATE TABLE emitent_eu_banca_interzis (
    emitent     varchar(100) NOT NULL,
    banca       varchar(100) NOT NULL,
    cont_banca  varchar(28)  NOT NULL,
    PRIMARY KEY (emitent, banca, cont_banca)
);

CREATE TABLE vantor_schimbare_parola (
    emitent      varchar(100) NOT NULL,
    data_parola  timestamp    NOT NULL DEFAULT clock_timestamp(),
    parola       text,
    PRIMARY KEY (emitent, data_parola)
);

CREATE TABLE vantor_esuat (
    emitent           varchar(100) NOT NULL,
    data_login_esuat  timestamp    NOT NULL DEFAULT clock_timestamp(),
    data_blocare      timestamp,
    PRIMARY KEY (emitent, data_login_esuat)
);

CREATE TABLE functie (
    functie      varchar(30) PRIMARY KEY,
    den_functie  varchar(100)
);

CREATE TABLE IF NOT EXISTS magazie (
    magazie                  varchar(5) PRIMARY KEY,
    den_magazie              varchar(50),
    eu_punct_lucru           varchar(50),
    gestionar                varchar(100),
    localit                  varchar(30),
    adresa                   varchar(50),
    tip_mag                  varchar(15),
    jurnal                   varchar(10),
    data_blocare             date,
    aq                       boolean,
    operator_blocare         varchar(100),
    data_actiune             timestamp,
    da_nu_pos                boolean,
    da_nu_modif_pret_pos     boolean,
    da_nu_cod_bare           boolean,
    magazie_sup              varchar(5),
    data_licitatie           date,
    da_nu_magazie_rezervare  boolean NOT NULL DEFAULT false,
    discontinued             boolean DEFAULT false
);

CREATE TABLE rol_win (
    rol_win      varchar(25) PRIMARY KEY,
    rol_win_den  text
);
