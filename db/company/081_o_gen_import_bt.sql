-- Turns the transfer documents that the import loaded into the work tables
-- master_bt_temp and bt_temp (temporary tables of the calling session) into
-- documents of the receiving work point: one document per transfer, under
-- the transfer's key, with one line per article, accounts, unit and price.
-- A transfer already present is refused, so nothing is taken twice.
CREATE OR REPLACE FUNCTION o_gen_import_bt(pemitent varchar, peu_punct_lucru varchar)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    m record;
    n integer := 0;
BEGIN
    IF coalesce(peu_punct_lucru, '') = '' THEN
        RAISE EXCEPTION 'Utilizatorul % nu are punct de lucru.', pemitent;
    END IF;
    FOR m IN SELECT * FROM master_bt_temp ORDER BY data_doc, tip_doc, nr_doc LOOP
        IF EXISTS (SELECT 1 FROM doc
                   WHERE data_doc = m.data_doc AND tip_doc = m.tip_doc AND nr_doc = m.nr_doc) THEN
            RAISE EXCEPTION 'Documentul % % din % a fost deja preluat.', m.tip_doc, m.nr_doc, m.data_doc;
        END IF;
        INSERT INTO doc (data_doc, tip_doc, nr_doc, magazie_dest, conts_doc, conta_doc, emitent,
                         eu_punct_lucru, data_import)
        VALUES (m.data_doc, m.tip_doc, m.nr_doc, m.magazie_dest, m.conts_doc, m.conta_doc, pemitent,
                peu_punct_lucru, localtimestamp(0));
        INSERT INTO doc_poz (data_doc, tip_doc, nr_doc, scv, articol, conts, conta, um, pret, cant,
                             data_import)
        SELECT m.data_doc, m.tip_doc, m.nr_doc,
               row_number() OVER (ORDER BY b.articol, b.conts, b.conta, b.um, b.pret),
               b.articol, b.conts, b.conta, b.um, b.pret, b.cant, localtimestamp(0)
        FROM (SELECT articol, conts, conta, um, pret, sum(cant) AS cant
              FROM bt_temp
              WHERE data_doc = m.data_doc AND tip_doc = m.tip_doc AND nr_doc = m.nr_doc
                AND articol IS NOT NULL
              GROUP BY articol, conts, conta, um, pret) b;
        n := n + 1;
    END LOOP;
    RETURN n;
END
$$;
