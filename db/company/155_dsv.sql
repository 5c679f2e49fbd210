-- Stock kept by the logistics partner DSV: the document id that names an
-- order file, the documents sent out, and the messages taken from the
-- partner's server.

-- Exchange packets carry every doc column and documents from other sites
-- bring their own id: a default, not a unique key.
CREATE SEQUENCE doc_doc_id_seq;
ALTER TABLE doc ADD COLUMN doc_id bigint DEFAULT nextval('doc_doc_id_seq');
ALTER SEQUENCE doc_doc_id_seq OWNED BY doc.doc_id;

CREATE TABLE doc_stoc_extern (
    data_doc                  date         NOT NULL,
    tip_doc                   varchar(7)   NOT NULL,
    nr_doc                    varchar(15)  NOT NULL,
    data_comanda_livrare      timestamp,
    firma_externalizare_stoc  varchar(50),
    CONSTRAINT doc_stoc_extern_pkey PRIMARY KEY (data_doc, tip_doc, nr_doc)
);

-- One row per file taken from a partner. data_preluare_fisier names the row
-- for the processing function: the server sets it, one value per row.
CREATE SEQUENCE mesaje_externe_seq;
CREATE TABLE mesaje_externe (
    data_preluare_fisier  text  NOT NULL
        DEFAULT to_char(clock_timestamp(), 'YYYYMMDDHH24MISSUS') || '-' || nextval('mesaje_externe_seq'),
    de_la_cine            varchar(50)  NOT NULL,
    nume_fisier           text         NOT NULL,
    continut_fisier       text,
    data_preluare_in_kwr  timestamp,
    err_msg               text,
    info                  text,
    CONSTRAINT mesaje_externe_pkey PRIMARY KEY (data_preluare_fisier),
    -- a file is stored once per sender, whatever the archive does with it
    CONSTRAINT mesaje_externe_fisier_un UNIQUE (de_la_cine, nume_fisier)
);
ALTER SEQUENCE mesaje_externe_seq OWNED BY mesaje_externe.data_preluare_fisier;
CREATE INDEX mesaje_externe_deschise_ix ON mesaje_externe (de_la_cine) WHERE data_preluare_in_kwr IS NULL;

-- The delivery order of a document. This installation's stand-in writes the
-- document and its lines; sites replace it with the partner's format.
CREATE FUNCTION o_externalizare_aviz_dsv(pdatadoc date, ptipdoc text, pnrdoc text,
                                         OUT aviz_xml_dsv text, OUT perr text)
LANGUAGE plpgsql STABLE AS $$
DECLARE
    d doc%ROWTYPE;
    lines xml;
BEGIN
    SELECT * INTO d FROM doc WHERE data_doc = pdatadoc AND tip_doc = ptipdoc AND nr_doc = pnrdoc;
    IF NOT FOUND THEN
        perr := 'Documentul ' || ptipdoc || ' ' || pnrdoc || ' din ' || pdatadoc || ' nu exista.';
        RETURN;
    END IF;
    SELECT xmlagg(xmlelement(name "Line",
                             xmlelement(name "LineNumber", p.scv),
                             xmlelement(name "Item", p.articol),
                             xmlelement(name "Quantity", p.cant),
                             xmlelement(name "Unit", p.um)) ORDER BY p.scv)
      INTO lines
      FROM doc_poz p
     WHERE p.data_doc = pdatadoc AND p.tip_doc = ptipdoc AND p.nr_doc = pnrdoc;
    IF lines IS NULL THEN
        perr := 'Documentul ' || ptipdoc || ' ' || pnrdoc || ' nu are pozitii.';
        RETURN;
    END IF;
    aviz_xml_dsv := '<?xml version="1.0" encoding="UTF-8"?>' || xmlelement(name "DeliveryOrder",
        xmlelement(name "DocId", d.doc_id),
        xmlelement(name "DocDate", d.data_doc),
        xmlelement(name "DocType", d.tip_doc),
        xmlelement(name "DocNumber", d.nr_doc),
        xmlelement(name "Warehouse", d.magazie_sursa),
        xmlelement(name "Partner", d.partener),
        xmlelement(name "Lines", lines))::text;
END
$$;

-- Processes one dispatch advice taken over: the stand-in checks that it is
-- an XML document and marks it processed; a malformed one raises and stays
-- open.
CREATE FUNCTION o_dsv_preluare_xml_conf_livrare(pdatapreluarefisier text, OUT info text)
LANGUAGE plpgsql AS $$
DECLARE
    m mesaje_externe%ROWTYPE;
    doc xml;
BEGIN
    SELECT * INTO m FROM mesaje_externe WHERE data_preluare_fisier = pdatapreluarefisier FOR UPDATE;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Mesajul % nu exista.', pdatapreluarefisier;
    END IF;
    BEGIN
        doc := xmlparse(document m.continut_fisier);
    EXCEPTION WHEN others THEN
        RAISE EXCEPTION 'Avizul % nu este un document XML valid: %', m.nume_fisier, SQLERRM;
    END;
    info := 'Aviz de expeditie preluat (' || (xpath('name(/*)', doc))[1]::text || ')';
    UPDATE mesaje_externe
       SET data_preluare_in_kwr = localtimestamp, info = o_dsv_preluare_xml_conf_livrare.info, err_msg = NULL
     WHERE data_preluare_fisier = pdatapreluarefisier;
END
$$;
