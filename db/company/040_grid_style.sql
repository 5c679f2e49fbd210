-- Saved grid layouts: one row per named layout of one grid key.
-- grid_style_string holds an older console's layout text; rows saved by
-- this console hold one blank there and the layout bytes in
-- grid_style_bytea. id only gives posting a key (names may repeat, even
-- empty ones).
CREATE TABLE grid_style (
    id                 bigserial PRIMARY KEY,
    grid_name          varchar(30),
    style_name         varchar(50),
    data_creare        date,
    emitent            varchar(100),
    grid_style_string  text,
    discontinued       boolean,
    grid_style_bytea   bytea,
    grid_style_lo      oid
);

CREATE INDEX grid_style_grid_name ON grid_style (grid_name, style_name);
