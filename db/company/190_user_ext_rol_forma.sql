-- Partners' B2B accounts and the per-role column visibility of the suite's
-- desktop windows.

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
