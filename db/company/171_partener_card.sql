-- What the partner card asks of the server after saving a supplier: to
-- record whether the supplier applies VAT on collection. The suite's server
-- looks the code up in the tax authority's register; this one takes the
-- code and records nothing.
CREATE OR REPLACE FUNCTION o_partener_aplic_tva_la_incas_mf_kwr(pcodcci text)
RETURNS void
LANGUAGE plpgsql
AS $$
BEGIN
    RETURN;
END;
$$;
