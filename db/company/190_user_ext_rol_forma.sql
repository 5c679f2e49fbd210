-- Partners' B2B accounts and the per-role column visibility of the suite's
-- desktop windows.

-- Work points of partners, which B2B accounts name; the partner details
-- define the same table (key: the partner and the work point's name).
CREATE TABLE IF NOT EXISTS partener_punct_lucru (
    partener                        varchar(100) NOT NULL REFERENCES partener ON UPDATE CASCADE ON DELETE CASCADE,
    partener_punct_lucru            varchar(50)  NOT NULL,
    localit_punct_lucru             varchar(30),
    cod_fiscal_partener_punct_lucru varchar(15),
    adresa_punct_lucru              varchar(100),
    strada_pl                       varchar(50),
    nr_strada_pl                    varchar(10),
    bloc_pl                         varchar(10),
    scara_pl                        varchar(5),
    etaj_pl                         varchar(5),
    apt_pl                          varchar(5),
    sector_pl                       varchar(1),
    cod_postal_adresa_pl            varchar(6),
    telefon_pl                      varchar(50),
    email_adr_pl                    varchar(50),
    gln_pl                          varchar(13),
    data_export                     timestamp,
    data_import                     timestamp,
    magazie_pl                      varchar(5),
    discontinued                    boolean NOT NULL DEFAULT false,
    comisionar                      varchar(100),
    adr_pl_cod_iso_tara             text,
    adr_pl_cod_iso_judet            text,
    adr_pl_judet                    text,
    adr_pl_localitate               text,
    adr_pl_strada                   text,
    adr_pl_nr_strada                text,
    adr_pl_adresa                   text,
    gr_partener_pl                  varchar(20),
    orar_receptie_marfa             text,
    PRIMARY KEY (partener, partener_punct_lucru)
);

-- One account per log-in name. An account limited to a work point may only
-- name a work point of its own partner: the pair must be one of the
-- partner's work points (a NULL work point is the whole partner). Accounts
-- go with their partner; a work point an account names is not deleted.
CREATE TABLE IF NOT EXISTS user_ext (
    partener              varchar(100) NOT NULL REFERENCES partener ON UPDATE CASCADE ON DELETE CASCADE,
    user_ext              varchar(50)  PRIMARY KEY,
    p                     varchar(30)  NOT NULL,
    partener_punct_lucru  varchar(50),
    CONSTRAINT user_ext_punct_lucru_al_partenerului
        FOREIGN KEY (partener, partener_punct_lucru) REFERENCES partener_punct_lucru (partener, partener_punct_lucru)
        ON UPDATE CASCADE
);

-- Which columns of which table a window shows, per role.
CREATE TABLE IF NOT EXISTS rol_forma_tabela_col (
    rol_win    varchar(25)  NOT NULL REFERENCES rol_win ON UPDATE CASCADE,
    forma_win  varchar(25)  NOT NULL,
    tabela     varchar(100) NOT NULL,
    coloana    varchar(100) NOT NULL,
    vizibil    boolean      NOT NULL,
    PRIMARY KEY (rol_win, forma_win, tabela, coloana)
);
