-- The tax authority's list of public-sector entities: fiscal codes without
-- the "RO" prefix and the date the list was published.
CREATE TABLE IF NOT EXISTS anaf_entitati_publice (
    cif             text PRIMARY KEY,
    denumire        text,
    data_publicare  date
);
