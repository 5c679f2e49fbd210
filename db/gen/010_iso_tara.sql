-- The general database: lists shared by every company of the suite.

-- ISO 3166-1 country codes (alpha-2 in cod_tara), read by the partner card's
-- country picker.
CREATE TABLE iso_tara (
    tara      text PRIMARY KEY,
    cod_tara  text NOT NULL
);
