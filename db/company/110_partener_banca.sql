-- Bank accounts of partners (one of the tables the table viewer offers).
CREATE TABLE IF NOT EXISTS partener_banca (
    partener     varchar(100) NOT NULL REFERENCES partener ON UPDATE CASCADE,
    cont         varchar(34)  NOT NULL,
    banca        varchar(100),
    sucursala    varchar(100),
    moneda       varchar(3),
    discontinued boolean      NOT NULL DEFAULT false,
    PRIMARY KEY (partener, cont)
);
