-- Couriers and the waybills (AWB) made through them, with their parcels.

CREATE TABLE firma_curier (
    firma_curier  varchar(50)  PRIMARY KEY,
    den           varchar(100)
);
INSERT INTO firma_curier (firma_curier, den) VALUES
    ('Fan Courier',  'Fan Courier'),
    ('DPD',          'DPD'),
    ('UrgentCurier', 'Urgent Curier'),
    ('NemoExpres',   'Nemo Expres'),
    ('Memex',        'Memex');

-- One row per waybill the courier confirmed; its parcels go in the same
-- transaction.
CREATE TABLE awb (
    awb              varchar(50)  NOT NULL,
    firma_curier     varchar(50)  NOT NULL REFERENCES firma_curier,
    data_doc         date,
    tip_doc          varchar(7),
    nr_doc           varchar(15),
    data_awb         date         NOT NULL DEFAULT current_date,
    tip_flux_awb     varchar(20),
    tip_awb          varchar(50),
    loc_emitere_awb  varchar(100),
    PRIMARY KEY (awb, firma_curier)
);
CREATE INDEX awb_doc_ix ON awb (data_doc, tip_doc, nr_doc);

CREATE TABLE awb_colete (
    awb           varchar(50)  NOT NULL,
    firma_curier  varchar(50)  NOT NULL,
    nr_colet      varchar(50)  NOT NULL,
    PRIMARY KEY (awb, firma_curier, nr_colet),
    FOREIGN KEY (awb, firma_curier) REFERENCES awb ON DELETE CASCADE
);

ALTER TABLE doc_poz ADD COLUMN awb varchar(50), ADD COLUMN firma_curier varchar(50);
CREATE INDEX doc_poz_awb_ix ON doc_poz (firma_curier, awb) WHERE awb IS NOT NULL;

-- The Fan Courier REST waybill body. This installation's stand-in builds the
-- object from its parameters in their order; sites replace it with theirs.
CREATE FUNCTION o_awb_fan_v2_genereaza(
    pclientid text, pservice text, pbank text, pbankaccount text,
    pparcel integer, penvelopes integer,
    pweight double precision, pcod double precision, pdeclaredvalue double precision,
    ppayment text, prefund text, preturnpayment text, pobservation text, pcontent text,
    plength double precision, pheight double precision, pwidth double precision,
    pcostcenter text, poptions text, pname text, pcontactperson text, pphone text, pemail text,
    pcounty text, plocality text, pstreet text, pstreetno text, pzipcode text,
    OUT pjson json)
LANGUAGE sql STABLE AS $$
SELECT json_build_object(
    'clientid', pclientid, 'service', pservice, 'bank', pbank, 'bankaccount', pbankaccount,
    'parcel', pparcel, 'envelopes', penvelopes,
    'weight', pweight, 'cod', pcod, 'declaredvalue', pdeclaredvalue,
    'payment', ppayment, 'refund', prefund, 'returnpayment', preturnpayment,
    'observation', pobservation, 'content', pcontent,
    'length', plength, 'height', pheight, 'width', pwidth,
    'costcenter', pcostcenter, 'options', poptions, 'name', pname, 'contactperson', pcontactperson,
    'phone', pphone, 'email', pemail,
    'county', pcounty, 'locality', plocality, 'street', pstreet, 'streetno', pstreetno, 'zipcode', pzipcode)
$$;
