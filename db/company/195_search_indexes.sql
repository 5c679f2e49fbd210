-- The partner and internal-order searches match a lower-cased column with
-- LIKE at the start, in the middle or at the end of the text: trigram
-- indexes serve all three (a btree serves only the start), whatever the
-- bound pattern, so a prepared statement's generic plan uses them as well.
CREATE EXTENSION IF NOT EXISTS pg_trgm;

CREATE INDEX IF NOT EXISTS partener_partener_trgm ON partener USING gin (lower(partener) gin_trgm_ops);
CREATE INDEX IF NOT EXISTS partener_cod_cci_trgm ON partener USING gin (lower(cod_cci) gin_trgm_ops);
CREATE INDEX IF NOT EXISTS com_int_com_int_trgm ON com_int USING gin (lower(com_int) gin_trgm_ops);
CREATE INDEX IF NOT EXISTS com_int_den_comanda_trgm ON com_int USING gin (lower(den_comanda) gin_trgm_ops);
